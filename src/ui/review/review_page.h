#pragma once

#include "core/review/day_review.h"

#include <QGroupBox>

class QChart;
class QChartView;
class QLabel;
class QPieSeries;
class QPlainTextEdit;

namespace kelvaro {

class Clock;
class Workspace;

// The review page: the pie of finished trivia and jobs and, below it, the comments on the
// day or the saying of the day. The counts and the texts come from the core; the page
// only draws them.
class ReviewPage final : public QGroupBox {
    Q_OBJECT
public:
    ReviewPage(Workspace& workspace, const Clock& clock, QWidget* parent = nullptr);

    // ReviewToday and ReviewRecent. Errors are thrown to the caller's guard; a failed close
    // of the day leaves chart and comments as they were, a failed saying the chart redrawn.
    void reviewToday();
    void reviewRecent();

    void showReviewChart(const ReviewCounts& counts);
    QStringList comments() const;

    QChartView* chartView() const { return chartView_; }
    QPieSeries* series() const { return series_; }

private:
    void setComments(const std::vector<std::string>& lines);
    // The pointer is given in pixels, Qt Charts takes it relative to the pie's radius.
    void fitLabelArms();

    Workspace& workspace_;
    const Clock& clock_;
    QChartView* chartView_ = nullptr;
    QChart* chart_ = nullptr;
    QPieSeries* series_ = nullptr;
    QLabel* commentsLabel_ = nullptr;
    QPlainTextEdit* comments_ = nullptr;
};

} // namespace kelvaro
