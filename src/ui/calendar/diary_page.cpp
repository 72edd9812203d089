// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/calendar/diary_page.h"

#include "core/base/clock.h"
#include "core/base/error.h"
#include "core/calendar/day_notes.h"
#include "core/shell/workspace.h"
#include "ui/base/follow_workspace.h"
#include "ui/base/message_service.h"
#include "ui/base/refresh_after.h"
#include "ui/calendar/month_calendar.h"

#include <QFont>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTimer>
#include <optional>

namespace kelvaro {

namespace {

DiaryDate toDiaryDate(const QDate& date) {
    return std::chrono::year{date.year()} / std::chrono::month{unsigned(date.month())} /
           std::chrono::day{unsigned(date.day())};
}

QDate toQDate(DiaryDate date) {
    return {int(date.year()), int(unsigned(date.month())), int(unsigned(date.day()))};
}

// The CJK faces of the system in place of the Windows ones the page was drawn with; the
// default font still draws what none of them has.
QFont cjkFont(bool serif, int pixelSize) {
    QFont font;
    font.setFamilies(
        serif ? QStringList{QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"),
                            QStringLiteral("AR PL UMing CN"), QStringLiteral("AR PL SungtiL GB"),
                            QStringLiteral("serif")}
              : QStringList{QStringLiteral("SimHei"), QStringLiteral("Noto Sans CJK SC"),
                            QStringLiteral("WenQuanYi Micro Hei"),
                            QStringLiteral("Source Han Sans SC"), QStringLiteral("sans-serif")});
    font.setStyleHint(serif ? QFont::Serif : QFont::SansSerif);
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace

DiaryPage::DiaryPage(Workspace& workspace, MessageService& messages, const Clock& clock,
                     QWidget* parent)
    : QGroupBox(QStringLiteral("Diary Keeping"), parent), workspace_(workspace),
      messages_(messages), clock_(clock) {
    setObjectName(QStringLiteral("ListAnuGroupBox"));

    navigator_ = new MonthCalendar(this);
    navigator_->setObjectName(QStringLiteral("DiaryDateNavigator"));
    navigator_->setFont(cjkFont(false, 16));
    navigator_->setGeometry(12, 64, 300, 330);
    navigator_->setDayLookup([this](const QDate& date) {
        const DiaryDate day = toDiaryDate(date);
        const DayNotes notes = dayNotes(day, workspace_.anniversaries().items());
        return DayLook{workspace_.diary().hasPage(day), QString::fromStdString(notes.lunarCaption),
                       notes.anniversary};
    });
    connect(navigator_, &MonthCalendar::clicked, this, &DiaryPage::diaryDateNavigatorClick);

    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("DiaryMemo"));
    memo_->setFont(cjkFont(true, 16));
    memo_->setGeometry(324, 64, 401, 503);
    memo_->setTabChangesFocus(false);
    // The design-time text never shows: the start-up loads today's page over it.
    memo_->setPlainText(QStringLiteral("DiaryMemo"));

    autosave_ = new QTimer(this);
    autosave_->setSingleShot(true);
    autosave_->setInterval(autosaveDelayMs);
    connect(autosave_, &QTimer::timeout, this, &DiaryPage::autosave);
    connect(memo_, &QPlainTextEdit::textChanged, autosave_, qOverload<>(&QTimer::start));

    // The page of the day the start loads shows here, and a save stores what is typed here.
    followWorkspace(
        this, workspace_.views(), WorkspacePart::DiaryPage,
        [this](const WorkspaceViews::Change& apply) { refreshAfter(apply, [this] { showKeptPage(); }); },
        [this] { saveDiaryPage(); });
    // At midnight the calendar's frame moves on to the new today.
    followWorkspace(this, workspace_.views(), WorkspacePart::Today,
                    [this](const WorkspaceViews::Change& apply) {
                        apply();
                        const LocalDateTime now = clock_.now();
                        navigator_->setToday(QDate(now.year, now.month, now.day));
                    });
}

void DiaryPage::showPageText(const std::string& text) {
    {
        // Showing a page is no edit: it must not start a store of its own.
        const QSignalBlocker quiet(memo_);
        memo_->setPlainText(QString::fromStdString(text));
    }
    autosave_->stop();
    // A page whose file and side file both fail to load has nowhere to keep typing.
    const bool storable = workspace_.diaryKeeper().pageStorable();
    memo_->setReadOnly(!storable);
    memo_->setPlaceholderText(storable ? QString()
                                       : QStringLiteral("This page cannot be read; its file is "
                                                        "left as it is. Choose another day."));
    navigator_->update();
}

void DiaryPage::loadTodaysDiaryPage() {
    const LocalDateTime now = clock_.now();
    const QDate today(now.year, now.month, now.day);
    navigator_->setToday(today);
    navigator_->setSelectedDate(today);
    showPage(workspace_.diaryKeeper().showPage(toDiaryDate(today)));
}

void DiaryPage::showKeptPage() {
    DiaryKeeper& keeper = workspace_.diaryKeeper();
    if (!keeper.pageDate().ok())
        return;
    const LocalDateTime now = clock_.now();
    navigator_->setToday(QDate(now.year, now.month, now.day));
    navigator_->setSelectedDate(toQDate(keeper.pageDate()));
    // A failure the start-up told is not told again; its side file shows now.
    showPage(keeper.showPage(keeper.pageDate()));
}

void DiaryPage::showPage(const DiaryKeeper::Shown& shown) {
    showPageText(shown.text);
    if (!shown.failure.empty())
        throw Error(shown.failure);
}

void DiaryPage::diaryDateNavigatorClick(const QDate& date) {
    DiaryKeeper& keeper = workspace_.diaryKeeper();
    const DiaryDate day = toDiaryDate(date);
    // A data folder lost since the start comes back, through the whole save, before the page
    // shown is stored into it. One that cannot come back has been named by that save: the
    // switch stops, and the typed text and its date stay.
    if (day != keeper.pageDate() && !workspace_.folderReady()) {
        navigator_->setSelectedDate(toQDate(keeper.pageDate()));
        navigator_->update();
        return;
    }
    std::optional<DiaryKeeper::Shown> shown;
    try {
        shown = keeper.selectDay(day, memo_->toPlainText().toStdString());
    } catch (const Error& e) {
        // The switch stops: the typed text and its date stay, and the calendar says so.
        navigator_->setSelectedDate(toQDate(keeper.pageDate()));
        navigator_->update();
        messages_.showError(QString::fromStdString(e.what()));
        return;
    }
    autosaveFailure_.clear();
    if (!shown)
        return;
    showPageText(shown->text);
    // The day is shown all the same: its side file, where what is typed now is kept.
    if (!shown->failure.empty())
        messages_.showError(QString::fromStdString(shown->failure));
}

void DiaryPage::saveDiaryPage() {
    autosave_->stop();
    workspace_.diaryKeeper().storeShown(memo_->toPlainText().toStdString());
    autosaveFailure_.clear();
    navigator_->update();
}

void DiaryPage::autosave() {
    // A data folder lost since the start comes back first, through the whole save (which
    // stores this page too). One that cannot come back has been named by that save, once: the
    // pauses after it wait for a save or a switch the user asks for, which try again.
    if (!workspace_.dataFolderIntact()) {
        if (folderNotBack_ || !workspace_.folderReady()) {
            folderNotBack_ = true;
            return;
        }
    }
    folderNotBack_ = false;
    try {
        workspace_.diaryKeeper().storeShown(memo_->toPlainText().toStdString());
        autosaveFailure_.clear();
        navigator_->update();
    } catch (const Error& e) {
        const QString failure = QString::fromStdString(e.what());
        if (failure != autosaveFailure_) {
            autosaveFailure_ = failure;
            messages_.showError(failure);
        }
    }
}

} // namespace kelvaro
