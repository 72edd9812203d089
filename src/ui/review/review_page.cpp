// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/review/review_page.h"

#include "ui/base/follow_workspace.h"

#include "core/base/clock.h"
#include "core/shell/workspace.h"

#include <QDate>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <algorithm>

namespace kelvaro {

namespace {

// Colours kept with blue in the low byte and red in bits 16 to 23; 0x0000FF gives (255, 0, 0).
QColor fromBgr(std::uint32_t bgr) {
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

} // namespace

ReviewPage::ReviewPage(Workspace& workspace, const Clock& clock,
                       const ReviewChartsMaker& makeCharts, QWidget* parent)
    : QGroupBox(QStringLiteral("Today"), parent), workspace_(workspace), clock_(clock) {
    setObjectName(QStringLiteral("TodayReviewGroupBox"));

    // The charts can fail in two ways: the maker returns nothing with a reason in `error`, or it
    // throws. Either way the page goes on without charts. An empty maker gives the default reason.
    QString error;
    try {
        if (makeCharts)
            charts_ = makeCharts(this, &error);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    if (!charts_) {
        // Made only when there are no charts, so exactly one of charts_ and chartsMissing_ is set.
        // showWeeks relies on this.
        chartsMissing_ =
            new QLabel(QStringLiteral("The charts cannot be shown: %1")
                           .arg(error.isEmpty() ? QStringLiteral("they were not made") : error),
                       this);
        chartsMissing_->setObjectName(QStringLiteral("ReviewChartsMissing"));
        chartsMissing_->setWordWrap(true);
        chartsMissing_->setAlignment(Qt::AlignCenter);
        chartsMissing_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }

    commentsLabel_ = new QLabel(QStringLiteral("Review:"), this);
    commentsLabel_->setObjectName(QStringLiteral("LabelReviewComments"));
    commentsLabel_->setGeometry(12, 424, 200, 18);

    comments_ = new QPlainTextEdit(this);
    comments_->setObjectName(QStringLiteral("TodayReviewComments"));
    comments_->setReadOnly(true);
    QPalette palette = comments_->palette();
    palette.setColor(QPalette::Text, Qt::blue);
    comments_->setPalette(palette);
    // Lays the page out for the pie alone before any review is shown.
    showWeeks(false);
    // Today's counts are shown whoever took them, and a page built after the start's review
    // shows that review.
    followWorkspace(this, workspace_.views(), WorkspacePart::Review,
                    [this](const WorkspaceViews::Change& apply) {
                        // The change is applied before todaysReview is read, so the counts shown
                        // are the new ones.
                        apply();
                        showToday(*workspace_.todaysReview());
                    });
    // A review taken before the page was built is shown at once; otherwise the page waits for the
    // workspace to report one.
    if (workspace_.todaysReview())
        showToday(*workspace_.todaysReview());
}

ReviewPage::~ReviewPage() = default;

void ReviewPage::reviewToday() {
    workspace_.reviewToday(clock_.now());
}

void ReviewPage::showToday(const ReviewCounts& counts) {
    // Today's review has no weeks, so the pie takes back its full 400-pixel height.
    showWeeks(false);
    showReviewChart(counts);
    setComments(reviewComments(counts));
}

void ReviewPage::reviewRecent() {
    const LocalDateTime now = clock_.now();
    // The order is pie, weeks, then saying. If the weeks fail, the bars are emptied and the error
    // goes on, so the old comments stay under the new pie.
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

// With the weeks shown, the pie is 250 high and the bars run from 270 to 466, where the label
// goes. Without them, the pie ends at 420 and the label sits at 424. The comments end at 568
// either way: 486 + 82 and 444 + 124.
void ReviewPage::showWeeks(bool shown) {
    // The weeks go below the pie: beside it, the pie's long labels would be cut.
    const QRect pieArea(8, 20, 721, shown ? 250 : 400);
    if (charts_) {
        charts_->pie()->setGeometry(pieArea);
        charts_->weeks()->setGeometry(8, 270, 721, 196);
        charts_->weeks()->setVisible(shown);
    } else {
        // The note sits 16 pixels inside the area the pie would take.
        chartsMissing_->setGeometry(pieArea.adjusted(16, 16, -16, -16));
    }
    commentsLabel_->move(12, shown ? 466 : 424);
    comments_->setGeometry(12, shown ? 486 : 444, 713, shown ? 82 : 124);
}

// Each Monday becomes a "d MMM" caption in the user's locale. An empty list clears the bars.
void ReviewPage::showRecentWeeks(const std::vector<WeekCounts>& weeks) {
    if (!charts_)
        return;
    std::vector<WeekBar> bars;
    for (const WeekCounts& week : weeks) {
        const QDate monday(int(week.monday.year()), int(unsigned(week.monday.month())),
                           int(unsigned(week.monday.day())));
        bars.push_back({QLocale().toString(monday, QStringLiteral("d MMM")),
                        double(week.counts.trivia), double(week.counts.jobs)});
    }
    charts_->showWeeks(bars, fromBgr(kTriviaSliceColor), fromBgr(kJobSliceColor));
}

void ReviewPage::showReviewChart(const ReviewCounts& counts) {
    if (!charts_)
        return;
    // Captions use the locale's decimal point and match the slices by index; the loop reads one
    // caption per slice.
    const std::vector<ReviewSlice> slices = reviewSlices(counts);
    const std::vector<std::string> captions =
        reviewSliceCaptions(slices, QLocale().decimalPoint().toStdString());
    std::vector<ChartSlice> shown;
    for (std::size_t i = 0; i < slices.size(); ++i)
        shown.push_back(
            {QString::fromStdString(captions[i]), slices[i].value, fromBgr(slices[i].color)});
    charts_->showPie(shown);
}

QStringList ReviewPage::comments() const {
    // An empty document gives no lines rather than one empty line, which splitting "" would give.
    if (comments_->document()->isEmpty())
        return {};
    return comments_->toPlainText().split(QLatin1Char('\n'));
}

void ReviewPage::setComments(const std::vector<std::string>& lines) {
    QStringList text;
    for (const std::string& line : lines)
        text << QString::fromStdString(line);
    // Lines are joined with '\n', which comments() splits on again.
    comments_->setPlainText(text.join(QLatin1Char('\n')));
}

} // namespace kelvaro
