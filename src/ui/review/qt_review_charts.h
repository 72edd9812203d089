// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/review/review_charts.h"

class QChart;
class QChartView;
class QPieSeries;
class QStackedBarSeries;

namespace kelvaro {

// The pie of finished trivia and jobs, with its labels on pointer arms, and the stacked
// bars of the last weeks.
class QtReviewCharts final : public ReviewCharts {
public:
    explicit QtReviewCharts(QWidget* page);
    // The views go with the charts, so no chart signal reaches a closure over a dead `this`.
    ~QtReviewCharts() override;
    QtReviewCharts(const QtReviewCharts&) = delete;
    QtReviewCharts& operator=(const QtReviewCharts&) = delete;

    QWidget* pie() const override;
    QWidget* weeks() const override;
    void showPie(const std::vector<ChartSlice>& slices) override;
    void showWeeks(const std::vector<WeekBar>& weeks, const QColor& trivia,
                   const QColor& jobs) override;

    QChartView* chartView() const { return chartView_; }
    QPieSeries* series() const { return series_; }
    QChartView* weeksView() const { return weeksView_; }
    QStackedBarSeries* weeksSeries() const { return weeksSeries_; }

private:
    // The pointer is given in pixels, Qt Charts takes it relative to the pie's radius.
    void fitLabelArms();

    QChartView* chartView_ = nullptr;
    QChart* chart_ = nullptr;
    QPieSeries* series_ = nullptr;
    QChartView* weeksView_ = nullptr;
    QChart* weeksChart_ = nullptr;
    QStackedBarSeries* weeksSeries_ = nullptr;
};

// The charts linked into the program itself, for the tests.
std::unique_ptr<ReviewCharts> makeQtReviewCharts(QWidget* page, QString* error);

} // namespace kelvaro
