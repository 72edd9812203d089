// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/clock.h"
#include "support/fixed_clock.h"
#include "support/recording_desk_layer.h"
#include "support/recording_message_service.h"
#include "ui/base/message_service.h"
#include "ui/calendar/anniversary_page.h"
#include "ui/calendar/diary_page.h"
#include "ui/calendar/lunar_today_label.h"
#include "ui/essay/essay_controller.h"
#include "ui/jobs/job_list_page.h"
#include "ui/jobs/job_tree_page.h"
#include "ui/jobs/opening_hours_watch.h"
#include "ui/network/qt_network_parts.h"
#include "ui/places/place_selector.h"
#include "ui/places/places_page.h"
#include "ui/review/qt_review_charts.h"
#include "ui/review/review_page.h"
#include "ui/schedule/appointment_file_watch.h"
#include "ui/schedule/reminder_center.h"
#include "ui/schedule/schedule_page.h"
#include "ui/shell/main_form.h"
#include "ui/shell/nav_bar.h"
#include "ui/trivia/trivia_page.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QObject>
#include <QSettings>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

namespace kelvaro::testing {

// A fresh home for one test: its own settings location and a working folder whose dat/ holds
// the files a new installation starts with. The working directory is the working folder
// while the home lives.
class FreshHome final {
public:
    // Again: Kelvaro has started here before, so the start opens no help page.
    enum class Start { First, Again };

    explicit FreshHome(Start start = Start::First) {
        if (!dir_.isValid())
            return;
        QDir root(dir_.path());
        root.mkpath(QStringLiteral("config"));
        root.mkpath(QStringLiteral("work/dat/diary"));
        const QDir starting(QStringLiteral(KELVARO_STARTING_DATA));
        for (const QString& name : starting.entryList(QDir::Files))
            QFile::copy(starting.filePath(name), root.filePath(QStringLiteral("work/dat/") + name));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           root.filePath(QStringLiteral("config")));
        ready_ = QDir::setCurrent(root.filePath(QStringLiteral("work")));
        if (start == Start::Again)
            settings().setValue(QStringLiteral("General/FirstTime"), QStringLiteral("0"));
    }
    ~FreshHome() { QDir::setCurrent(QDir::tempPath()); }
    FreshHome(const FreshHome&) = delete;
    FreshHome& operator=(const FreshHome&) = delete;

    bool isReady() const { return ready_; }
    QString path(const QString& relative) const { return dir_.filePath(relative); }

    static QSettings settings() {
        return QSettings(QStringLiteral("Ostrafen"), QStringLiteral("Kelvaro"));
    }

private:
    QTemporaryDir dir_;
    bool ready_ = false;
};

// One main window over its own workspace, with recorders for its messages, the desktop layer
// and the desktop's "open", at a moment the test chooses. Its parts are found as a user's tools
// find them, by class and name; a page asked for is built first, as showing it would.
struct MainFormHarness {
    RecordingMessageService messages;
    RecordingDeskLayer desk;
    FixedClock clock;
    QList<QUrl> opened;
    bool trayAvailable = true;
    // Outlives the window, as in the program.
    Workspace workspace;
    std::unique_ptr<MainForm> form;

    template <class Part> Part* find(const QString& name = {}) const {
        return form->findChild<Part*>(name);
    }
    template <class Page> Page* page(const QString& name) {
        form->buildPage(name);
        return find<Page>(name);
    }
    NavBar* navBar() const { return find<NavBar>(); }
    QSystemTrayIcon* trayIcon() const { return find<QSystemTrayIcon>(); }
    ReminderCenter* reminders() const { return find<ReminderCenter>(); }
    EssayController* essay() const { return find<EssayController>(); }
    AppointmentFileWatch* appointmentWatch() const { return find<AppointmentFileWatch>(); }
    QString lunarTodayText() const { return find<LunarTodayLabel>()->text(); }
    TriviaPage* triviaPage() { return page<TriviaPage>(QStringLiteral("ListTodoGroupBox")); }
    PlacesPage* placesPage() { return page<PlacesPage>(QStringLiteral("EditPlacesGroupBox")); }
    JobTreePage* jobTreePage() { return page<JobTreePage>(QStringLiteral("EditTasksGroupBox")); }
    JobListPage* jobListPage() { return page<JobListPage>(QStringLiteral("ListTasksGroupBox")); }
    PlaceSelector* placeSelector() {
        jobListPage();
        return find<PlaceSelector>();
    }
    OpeningHoursWatch* openingHoursWatch() {
        jobListPage();
        return find<OpeningHoursWatch>();
    }
    AnniversaryPage* anniversaryPage() {
        return page<AnniversaryPage>(QStringLiteral("EditAnuGroupBox"));
    }
    ReviewPage* reviewPage() { return page<ReviewPage>(QStringLiteral("TodayReviewGroupBox")); }
    DiaryPage* diaryPage() { return page<DiaryPage>(QStringLiteral("ListAnuGroupBox")); }
    SchedulePage* schedulePage() { return page<SchedulePage>(QStringLiteral("SchedulerGroupBox")); }

    explicit MainFormHarness(
        LocalDateTime now = {2026, 12, 13, 9, 30, 0},
        NetworkPartsSource network = [](QString*) { return qtNetworkParts(); })
        : clock(now) {
        form = std::make_unique<MainForm>(
            ShellServices{messages, desk, clock, [this](const QUrl& url) { opened << url; },
                          [this] { return trayAvailable; }, makeQtReviewCharts,
                          std::move(network)},
            workspace);
    }
};

inline QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

} // namespace kelvaro::testing
