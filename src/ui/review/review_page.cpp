#include "ui/review/review_page.h"

#include "core/shell/clock.h"
#include "core/shell/workspace.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDate>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <QLabel>
#include <QLegend>
#include <QLocale>
#include <QPieSeries>
#include <QPieSlice>
#include <QPlainTextEdit>
#include <algorithm>

namespace kelvaro {

namespace {

constexpr qreal kLabelArmPixels = 8;
constexpr qreal kPieSize = 0.6;

QColor fromBgr(std::uint32_t bgr) {
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

} // namespace

ReviewPage::ReviewPage(Workspace& workspace, const Clock& clock, QWidget* parent)
    : QGroupBox(QStringLiteral("Today"), parent), workspace_(workspace), clock_(clock) {
    setObjectName(QStringLiteral("TodayReviewGroupBox"));

    chart_ = new QChart;
    chart_->setTitle(QStringLiteral("For a Better Future"));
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

    series_ = new QPieSeries;
    series_->setObjectName(QStringLiteral("TodayReviewSeries"));
    series_->setPieSize(kPieSize);
    chart_->addSeries(series_);
    // A pie has no axes of its own; none are created.

    chartView_ = new QChartView(chart_, this);
    chartView_->setObjectName(QStringLiteral("TodayReviewChart"));
    chartView_->setRenderHint(QPainter::Antialiasing);
    chartView_->setFrameShape(QFrame::NoFrame);
    chartView_->setRubberBand(QChartView::NoRubberBand);
    chartView_->setInteractive(false);
    chartView_->setStyleSheet(QStringLiteral("background: transparent"));
    chartView_->setGeometry(8, 20, 721, 400);
    connect(chart_, &QChart::plotAreaChanged, this, [this] {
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
    auto* weekAxis = new QBarCategoryAxis;
    weeksChart_->addAxis(weekAxis, Qt::AlignBottom);
    weeksSeries_->attachAxis(weekAxis);
    auto* countAxis = new QValueAxis;
    countAxis->setLabelFormat(QStringLiteral("%d"));
    weeksChart_->addAxis(countAxis, Qt::AlignLeft);
    weeksSeries_->attachAxis(countAxis);
    weeksView_ = new QChartView(weeksChart_, this);
    weeksView_->setObjectName(QStringLiteral("RecentWeeksChart"));
    weeksView_->setRenderHint(QPainter::Antialiasing);
    weeksView_->setFrameShape(QFrame::NoFrame);
    weeksView_->setInteractive(false);
    weeksView_->setStyleSheet(QStringLiteral("background: transparent"));
    weeksView_->setGeometry(8, 270, 721, 196);
    weeksView_->hide();

    commentsLabel_ = new QLabel(QStringLiteral("Review:"), this);
    commentsLabel_->setObjectName(QStringLiteral("LabelReviewComments"));
    commentsLabel_->setGeometry(12, 424, 200, 18);

    comments_ = new QPlainTextEdit(this);
    comments_->setObjectName(QStringLiteral("TodayReviewComments"));
    comments_->setReadOnly(true);
    QPalette palette = comments_->palette();
    palette.setColor(QPalette::Text, Qt::blue);
    comments_->setPalette(palette);
    comments_->setGeometry(12, 444, 713, 124);
}

void ReviewPage::reviewToday() {
    showToday(workspace_.reviewToday(clock_.now()));
}

void ReviewPage::showToday(const ReviewCounts& counts) {
    showWeeks(false);
    showReviewChart(counts);
    setComments(reviewComments(counts));
}

void ReviewPage::reviewRecent() {
    const LocalDateTime now = clock_.now();
    showReviewChart(workspace_.reviewRecent(now));
    // The day is closed by now, so the weeks count yesterday's records from the archive.
    showWeeks(true);
    try {
        showRecentWeeks(workspace_.recentWeeks(now));
    } catch (...) {
        showRecentWeeks({}); // no bars of an earlier review under this one's pie
        throw;
    }
    setComments(workspace_.sayingOfTheDay(now));
}

void ReviewPage::showWeeks(bool shown) {
    // The weeks go below the pie: beside it, the pie's long labels would be cut.
    chartView_->setGeometry(8, 20, 721, shown ? 250 : 400);
    weeksView_->setVisible(shown);
    commentsLabel_->move(12, shown ? 466 : 424);
    comments_->setGeometry(12, shown ? 486 : 444, 713, shown ? 82 : 124);
}

void ReviewPage::showRecentWeeks(const std::vector<WeekCounts>& weeks) {
    weeksSeries_->clear();
    auto* trivia = new QBarSet(QStringLiteral("Trivia"));
    trivia->setColor(fromBgr(kTriviaSliceColor));
    auto* jobs = new QBarSet(QStringLiteral("Jobs"));
    jobs->setColor(fromBgr(kJobSliceColor));
    QStringList mondays;
    std::size_t most = 0;
    for (const WeekCounts& week : weeks) {
        trivia->append(qreal(week.counts.trivia));
        jobs->append(qreal(week.counts.jobs));
        most = std::max(most, week.counts.trivia + week.counts.jobs);
        const QDate monday(int(week.monday.year()), int(unsigned(week.monday.month())),
                           int(unsigned(week.monday.day())));
        mondays << QLocale().toString(monday, QStringLiteral("d MMM"));
    }
    weeksSeries_->append(trivia);
    weeksSeries_->append(jobs);
    const auto axes = weeksChart_->axes();
    for (QAbstractAxis* axis : axes) {
        if (auto* categories = qobject_cast<QBarCategoryAxis*>(axis)) {
            categories->clear();
            categories->append(mondays);
        } else if (auto* counts = qobject_cast<QValueAxis*>(axis)) {
            counts->setRange(0, qreal(std::max<std::size_t>(most, 4)));
            counts->applyNiceNumbers();
            counts->setLabelFormat(QStringLiteral("%d"));
        }
    }
}

void ReviewPage::showReviewChart(const ReviewCounts& counts) {
    series_->clear();
    const std::vector<ReviewSlice> slices = reviewSlices(counts);
    const std::vector<std::string> captions =
        reviewSliceCaptions(slices, QLocale().decimalPoint().toStdString());
    for (std::size_t i = 0; i < slices.size(); ++i) {
        const ReviewSlice& slice = slices[i];
        auto* pieSlice = new QPieSlice(QString::fromStdString(captions[i]), slice.value);
        pieSlice->setColor(fromBgr(slice.color));
        pieSlice->setBorderColor(Qt::white);
        pieSlice->setLabelVisible(true);
        pieSlice->setLabelColor(Qt::black);
        series_->append(pieSlice);
    }
    fitLabelArms();
}

QStringList ReviewPage::comments() const {
    if (comments_->document()->isEmpty())
        return {};
    return comments_->toPlainText().split(QLatin1Char('\n'));
}

void ReviewPage::setComments(const std::vector<std::string>& lines) {
    QStringList text;
    for (const std::string& line : lines)
        text << QString::fromStdString(line);
    comments_->setPlainText(text.join(QLatin1Char('\n')));
}

void ReviewPage::fitLabelArms() {
    const QRectF area = chart_->plotArea();
    const qreal radius = std::min(area.width(), area.height()) * kPieSize / 2;
    if (radius <= 0)
        return;
    for (QPieSlice* slice : series_->slices())
        slice->setLabelArmLengthFactor(kLabelArmPixels / radius);
}

} // namespace kelvaro
