// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/review/day_review.h"
#include "core/review/recent_weeks.h"
#include "ui/review/review_charts.h"

#include <QGroupBox>

class QLabel;
class QPlainTextEdit;

namespace kelvaro {

class Clock;
class Workspace;

// The review page: the pie of finished trivia and jobs and, below it, the comments on the
// day or the saying of the day. The counts and the texts come from the core; the page
// only draws them. Without its charts (their module could not be loaded) the page says why
// where they would be, and the comments still show.
class ReviewPage final : public QGroupBox {
    Q_OBJECT
public:
    ReviewPage(Workspace& workspace, const Clock& clock, const ReviewChartsMaker& makeCharts,
               QWidget* parent = nullptr);
    ~ReviewPage() override;

    // ReviewToday and ReviewRecent. Errors are thrown to the caller's guard; a failed close
    // of the day leaves chart and comments as they were, a failed saying the chart redrawn.
    void reviewToday();
    void reviewRecent();
    // Today's review from counts already taken, as reviewToday shows them.
    void showToday(const ReviewCounts& counts);

    void showReviewChart(const ReviewCounts& counts);
    // How the last weeks went, as stacked bars of finished trivia and jobs; shown on the
    // "Recently" page only, beside the pie.
    void showRecentWeeks(const std::vector<WeekCounts>& weeks);
    QStringList comments() const;

    // Nothing when the charts could not be made; chartsMissing() then says why.
    ReviewCharts* charts() const { return charts_.get(); }
    QLabel* chartsMissing() const { return chartsMissing_; }

private:
    void setComments(const std::vector<std::string>& lines);
    void showWeeks(bool shown);

    Workspace& workspace_;
    const Clock& clock_;
    std::unique_ptr<ReviewCharts> charts_;
    QLabel* chartsMissing_ = nullptr;
    QLabel* commentsLabel_ = nullptr;
    QPlainTextEdit* comments_ = nullptr;
};

} // namespace kelvaro
