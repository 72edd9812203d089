// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/calendar/diary_book.h"

#include <QGroupBox>
#include <QString>

class QPlainTextEdit;
class QTimer;

namespace kelvaro {

class Clock;
class MessageService;
class MonthCalendar;
class Workspace;

// The page "Diary Keeping": a month calendar in which the days with a page stand out, and the
// page of the chosen day. A page is stored when another day is chosen, when everything is
// saved, and a moment after the typing stops, so a crash loses at most that moment.
class DiaryPage final : public QGroupBox {
    Q_OBJECT
public:
    // How long the typing must rest before the shown page is stored.
    static constexpr int autosaveDelayMs = 2000;

    DiaryPage(Workspace& workspace, MessageService& messages, const Clock& clock,
              QWidget* parent = nullptr);

    // LoadTodaysDiaryPage: today selected and its page shown. Throws Error when the page
    // cannot be read; the page then shows its side file, where typing is kept (or nothing,
    // read-only, when that fails too), and the page file is never stored.
    void loadTodaysDiaryPage();
    // The page the diary keeper holds, for a page built after the start-up loaded it: the
    // same day, read again. Throws Error when the page cannot be read now and was not told
    // at the start; nothing at all before anything was loaded.
    void showKeptPage();
    // SaveDiaryPage: stores the shown page where it is; throws Error when it cannot.
    void saveDiaryPage();
    // DiaryDateNavigatorClick.
    void diaryDateNavigatorClick(const QDate& date);

    MonthCalendar* diaryDateNavigator() const { return navigator_; }
    QPlainTextEdit* diaryMemo() const { return memo_; }
    QTimer* autosaveTimer() const { return autosave_; }

private:
    void showPageText(const std::string& text);
    // The text, then the failure of its file (if any) thrown.
    void showPage(const DiaryKeeper::Shown& shown);
    void autosave();

    Workspace& workspace_;
    MessageService& messages_;
    const Clock& clock_;
    MonthCalendar* navigator_ = nullptr;
    QPlainTextEdit* memo_ = nullptr;
    QTimer* autosave_ = nullptr;
    // The last failure of a background store, shown once rather than at every pause.
    QString autosaveFailure_;
    // A background store found the data folder lost and the save could not make it again.
    bool folderNotBack_ = false;
};

} // namespace kelvaro
