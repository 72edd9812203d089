// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/review/qt_review_charts.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QPieSeries>
#include <QPieSlice>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <algorithm>

namespace kelvaro {

namespace {

// Length in pixels of each pie label's pointer arm; fitLabelArms turns it into the fraction of the
// radius that Qt Charts takes.
constexpr qreal kLabelArmPixels = 8;
// Share of the plot area's shorter side that the pie spans, used both by setPieSize and by the
// radius in fitLabelArms, so the two agree.
constexpr qreal kPieSize = 0.6;

// Wraps a chart in a view that is a child of the page, drawn without frame or background, and not
// taking mouse input: no rubber band, not interactive.
QChartView* flatView(QChart* chart, QWidget* page, const QString& name) {
    auto* view = new QChartView(chart, page);
    view->setObjectName(name);
    view->setRenderHint(QPainter::Antialiasing);
    view->setFrameShape(QFrame::NoFrame);
    view->setRubberBand(QChartView::NoRubberBand);
    view->setInteractive(false);
    view->setStyleSheet(QStringLiteral("background: transparent"));
    return view;
}

} // namespace

QtReviewCharts::QtReviewCharts(QWidget* page) {
    chart_ = new QChart;
    chart_->setTitle(QStringLiteral("For a Better Future"));
    // The title font is built once and given to both charts, so their titles match.
    QFont titleFont = chart_->titleFont();
    titleFont.setPointSize(12);
    titleFont.setBold(true);
    chart_->setTitleFont(titleFont);
    // No frame: the chart lies flat on the page.
    chart_->setBackgroundVisible(false);
    chart_->setDropShadowEnabled(false);
    // The legend floats in a corner, so it never takes room from the pie.
    chart_->legend()->detachFromChart();
    chart_->legend()->setAlignment(Qt::AlignLeft);
    chart_->legend()->setBackgroundVisible(false);

    // The one pie series, made here and kept; showPie clears and refills it and never adds another
    // series.
    series_ = new QPieSeries;
    series_->setObjectName(QStringLiteral("TodayReviewSeries"));
    series_->setPieSize(kPieSize);
    chart_->addSeries(series_);
    // A pie has no axes of its own; none are created.

    chartView_ = flatView(chart_, page, QStringLiteral("TodayReviewChart"));
    // A detached legend is not placed by the chart, so each change of the plot area lays it along
    // the bottom and rescales the arms to the new radius. The strip is 36 pixels high, with 4
    // pixels free on the left, right and bottom; on a chart 400 pixels high its top is at 360.
    QObject::connect(chart_, &QChart::plotAreaChanged, chartView_, [this] {
        fitLabelArms();
        const QSizeF size = chart_->size();
        chart_->legend()->setGeometry(QRectF(4, size.height() - 40, size.width() - 8, 36));
    });

    weeksChart_ = new QChart;
    weeksChart_->setTitle(QStringLiteral("The Last Eight Weeks"));
    weeksChart_->setTitleFont(titleFont);
    weeksChart_->setBackgroundVisible(false);
    weeksChart_->legend()->setAlignment(Qt::AlignRight);
    weeksSeries_ = new QStackedBarSeries;
    weeksSeries_->setObjectName(QStringLiteral("RecentWeeksSeries"));
    weeksChart_->addSeries(weeksSeries_);
    // Both axes are added once here. showWeeks finds them again through axes() by their type and
    // keeps no pointers.
    auto* weekAxis = new QBarCategoryAxis;
    weeksChart_->addAxis(weekAxis, Qt::AlignBottom);
    weeksSeries_->attachAxis(weekAxis);
    auto* countAxis = new QValueAxis;
    countAxis->setLabelFormat(QStringLiteral("%d"));
    weeksChart_->addAxis(countAxis, Qt::AlignLeft);
    weeksSeries_->attachAxis(countAxis);
    weeksView_ = flatView(weeksChart_, page, QStringLiteral("RecentWeeksChart"));
    // Hidden at first; ReviewPage::showWeeks decides when it is seen.
    weeksView_->hide();
}

QtReviewCharts::~QtReviewCharts() {
    delete chartView_;
    delete weeksView_;
}

QWidget* QtReviewCharts::pie() const {
    return chartView_;
}

QWidget* QtReviewCharts::weeks() const {
    return weeksView_;
}

// Replaces all the slices. Each slice gets a white border and a visible black label.
void QtReviewCharts::showPie(const std::vector<ChartSlice>& slices) {
    series_->clear();
    for (const ChartSlice& slice : slices) {
        auto* pieSlice = new QPieSlice(slice.caption, slice.value);
        pieSlice->setColor(slice.color);
        pieSlice->setBorderColor(Qt::white);
        pieSlice->setLabelVisible(true);
        pieSlice->setLabelColor(Qt::black);
        series_->append(pieSlice);
    }
    // The new slices start with the default arm factor, and the plot area may not change, so the
    // arms are fitted here as well as on resize.
    fitLabelArms();
}

void QtReviewCharts::showWeeks(const std::vector<WeekBar>& weeks, const QColor& triviaColor,
                               const QColor& jobsColor) {
    // Clearing drops the previous bar sets, so each call starts with two fresh sets.
    weeksSeries_->clear();
    auto* trivia = new QBarSet(QStringLiteral("Trivia"));
    trivia->setColor(triviaColor);
    auto* jobs = new QBarSet(QStringLiteral("Jobs"));
    jobs->setColor(jobsColor);
    QStringList mondays;
    // The height of the tallest stack; for weeks of 2+1 and 3+4 it is 7.
    double most = 0;
    for (const WeekBar& week : weeks) {
        trivia->append(week.trivia);
        jobs->append(week.jobs);
        most = std::max(most, week.trivia + week.jobs);
        mondays << week.monday;
    }
    weeksSeries_->append(trivia);
    weeksSeries_->append(jobs);
    const auto axes = weeksChart_->axes();
    for (QAbstractAxis* axis : axes) {
        if (auto* categories = qobject_cast<QBarCategoryAxis*>(axis)) {
            categories->clear();
            categories->append(mondays);
        } else if (auto* counts = qobject_cast<QValueAxis*>(axis)) {
            // The top is at least 4, so no weeks or all-zero weeks still get a usable scale.
            // applyNiceNumbers then moves the ends to round values.
            counts->setRange(0, std::max(most, 4.0));
            counts->applyNiceNumbers();
            counts->setLabelFormat(QStringLiteral("%d"));
        }
    }
}

// The radius is half the plot area's shorter side times kPieSize. For a 400 by 250 area it is 250
// × 0.6 / 2 = 75, so the factor is 8 / 75, about 0.107. Before layout the area can be empty; the
// radius is then 0 and nothing is set, which avoids a division by zero.
void QtReviewCharts::fitLabelArms() {
    const QRectF area = chart_->plotArea();
    const qreal radius = std::min(area.width(), area.height()) * kPieSize / 2;
    if (radius <= 0)
        return;
    for (QPieSlice* slice : series_->slices())
        slice->setLabelArmLengthFactor(kLabelArmPixels / radius);
}

// The error argument is left untouched. Making the charts here either gives an object or throws,
// and ReviewPage catches std::exception.
std::unique_ptr<ReviewCharts> makeQtReviewCharts(QWidget* page, QString*) {
    return std::make_unique<QtReviewCharts>(page);
}

} // namespace kelvaro

// What the program looks up in the module.
extern "C" Q_DECL_EXPORT kelvaro::ReviewCharts* kelvaroMakeReviewCharts(QWidget* page) {
    // C linkage keeps the name unmangled, so the module can be searched for this plain name. The
    // caller takes ownership of the returned object, and the signature must match the cast in
    // reviewChartsFromModule.
    return new kelvaro::QtReviewCharts(page);
}
