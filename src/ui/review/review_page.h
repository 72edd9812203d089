#pragma once

#include "core/review/day_review.h"
#include "core/review/recent_weeks.h"

#include <QGroupBox>

class QChart;
class QChartView;
class QLabel;
class QPieSeries;
class QStackedBarSeries;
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
    // Today's review from counts already taken, as reviewToday shows them.
    void showToday(const ReviewCounts& counts);

    void showReviewChart(const ReviewCounts& counts);
    // How the last weeks went, as stacked bars of finished trivia and jobs; shown on the
    // "Recently" page only, beside the pie.
    void showRecentWeeks(const std::vector<WeekCounts>& weeks);
    QStringList comments() const;

    QChartView* chartView() const { return chartView_; }
    QPieSeries* series() const { return series_; }
    QChartView* weeksView() const { return weeksView_; }
    QStackedBarSeries* weeksSeries() const { return weeksSeries_; }

private:
    void setComments(const std::vector<std::string>& lines);
    // The pointer is given in pixels, Qt Charts takes it relative to the pie's radius.
    void fitLabelArms();
    void showWeeks(bool shown);

    Workspace& workspace_;
    const Clock& clock_;
    QChartView* chartView_ = nullptr;
    QChart* chart_ = nullptr;
    QPieSeries* series_ = nullptr;
    QChartView* weeksView_ = nullptr;
    QChart* weeksChart_ = nullptr;
    QStackedBarSeries* weeksSeries_ = nullptr;
    QLabel* commentsLabel_ = nullptr;
    QPlainTextEdit* comments_ = nullptr;
};

} // namespace kelvaro
