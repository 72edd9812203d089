#include "ui/review/review_page.h"

#include "core/shell/clock.h"
#include "core/shell/workspace.h"

#include <QChart>
#include <QChartView>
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
    const ReviewCounts counts = workspace_.reviewToday(clock_.now());
    showReviewChart(counts);
    setComments(reviewComments(counts));
}

void ReviewPage::reviewRecent() {
    const LocalDateTime now = clock_.now();
    showReviewChart(workspace_.reviewRecent(now));
    setComments(workspace_.sayingOfTheDay(now));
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
