// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/shell/step_sequence.h"
#include "core/shell/workspace.h"
#include "ui/base/settings_store.h"
#include "ui/network/network_parts.h"
#include "ui/review/review_charts.h"
#include "ui/shell/about_dialog.h"

#include <QMainWindow>
#include <QMap>
#include <QUrl>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QGroupBox;
class QMenu;
class QSystemTrayIcon;

namespace kelvaro {

class AnniversaryPage;
class AppointmentFileWatch;
class DiaryPage;
class Clock;
class DeskLayer;
class LunarTodayLabel;
class MessageService;
class NavBar;
class PlaceSelector;
class PlacesPage;
class ReminderCenter;
class ReviewPage;
class SchedulePage;
class TriviaPage;
class EssayController;
class JobListPage;
class JobTreePage;
class OpeningHoursWatch;

// What the main window needs from the outside world; tests pass recorders.
struct ShellServices {
    MessageService& messages;
    DeskLayer& desk;
    const Clock& clock;
    std::function<void(const QUrl&)> openUrl;
    std::function<bool()> systemTrayAvailable;
    // The review page's charts; without them the page says why and shows the rest.
    ReviewChartsMaker reviewCharts;
    // HTTP and the secret store for the calendar sync.
    NetworkPartsSource network;
};

// The one main window: it runs the start-up and save sequences over the workspace it is given,
// composes the pages (each built when first shown, each following the part of the workspace it
// shows), and hides instead of closing.
class MainForm final : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int clientWidth = 921;
    static constexpr int clientHeight = 600;
    // The pages, in the order ShowPage hides them.
    static const QStringList pageNames;

    // The workspace outlives the window.
    MainForm(ShellServices services, Workspace& workspace, QWidget* parent = nullptr);
    ~MainForm() override;

    // The creation sequence: every subsystem loads its data, each step under its own guard.
    void formCreate();
    // The same sequence in two parts: what the Jobs page shows now, the rest (the day's close
    // and review, the anniversaries and reminders, the appointments, the first-time help) once
    // the window's first frame is on the screen, so the window never waits for what it does
    // not show. A save before then completes the start first. Its failures are said together
    // when it is complete.
    void formCreateAroundFirstFrame();
    // Writes the settings and every data file; false when a step failed (the failures are
    // shown together in one box, every other file still written).
    bool saveAll();
    // SaveAll, then detach the essay. False when saving failed.
    bool releaseDesktop();
    // The close path: saves, detaches and removes the tray icon, and the program ends even
    // when saving failed (the user has been shown what was not saved). False then.
    bool formClose();
    // Logout, shutdown, SIGTERM: save what can be saved, detach and end without asking.
    void endSession();

    // Shows the page, building it first when it has never been built.
    void showPage(const QString& page);
    // Replaces the placeholder page of the same objectName.
    void installPage(QGroupBox* page);
    // The page as it stands: its placeholder while it has not been built.
    QGroupBox* page(const QString& name) const;
    QString visiblePage() const;
    // A page is built the first time it is shown or asked for, from the data loaded by then;
    // building one already built does nothing.
    void buildPage(const QString& name);
    bool isPageBuilt(const QString& name) const;

    // Made when first asked for: most runs never open it.
    AboutDialog* aboutDialog();
    bool isClosed() const { return closed_; }

    // RefreshReminders: the reminder lines and today's label, from the anniversaries and now.
    void refreshReminders();

public slots:
    void muSaveClick();
    void muExitClick();
    void pmExitKelvaroClick();
    void pmShowUIClick();
    void muAboutClick();
    void helpFileClick();
    // "Start with the Desktop": the autostart entry written or removed.
    void startWithDesktopClick(bool on);
    void syncStartWithDesktop();

signals:
    // The program is to end (the close went through or the session ends).
    void exitRequested();
    // Every step of the start has run.
    void startCompleted();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Route {
        QString page;
        std::function<void()> extra;
    };

    void buildMenus();
    void buildAppointmentFileActions();
    void buildCalendarSync();
    void buildReminders();
    void buildAppointmentWatch();
    void buildTray();
    void buildPages();
    void buildRoutes();
    void navigate(const QString& item);
    void buildJobListPage();
    void rebuildJobList();
    void loadJobTree();
    // The appointments were read again from their file or the server.
    void appointmentsChangedElsewhere();
    // Each builds its page when it has not been built yet.
    JobTreePage* jobTreePage();
    JobListPage* jobListPage();
    PlaceSelector* placeSelector();
    OpeningHoursWatch* openingHoursWatch();
    ReviewPage* reviewPage();
    SchedulePage* schedulePage();
    void exitProgram();
    void hideToBackground();
    bool trayAvailable() const;
    // What a save tells besides its failures (a data folder made again), one text each.
    using NoticeHandler = std::function<void(const QString&)>;
    bool saveAll(const StepSequence::FailureHandler& onFailure, const NoticeHandler& onNotice);
    // A data folder that was deleted or moved is made again before the save writes into it;
    // false when it could not be (or another instance took the new one).
    bool restoreDataFolder(const StepSequence::FailureHandler& onFailure,
                           const NoticeHandler& onNotice);
    bool releaseDesktop(const StepSequence::FailureHandler& onFailure,
                        const NoticeHandler& onNotice);
    StepSequence startupSequence();
    // Runs the start up to the first frame and keeps the rest for completeStart.
    void beginStart();
    // Collects a failure of the start, to be said when it is complete.
    StepSequence::FailureHandler keepStartFailure();
    // Runs the rest of the start once and hands every failure of the start to onFailure; false
    // when it had already run.
    bool completeStart(const StepSequence::FailureHandler& onFailure);
    // completeStart with the failures in one box.
    void finishStart();
    StepSequence saveSequence();

    ShellServices services_;
    SettingsStore store_;
    Workspace& workspace_;

    NavBar* navBar_ = nullptr;
    QWidget* pageArea_ = nullptr;
    QMap<QString, QGroupBox*> pages_;
    // What builds each page not built yet.
    QMap<QString, std::function<void()>> unbuilt_;
    QMap<QString, Route> routes_;
    QMenu* desktopMenu_ = nullptr;
    QSystemTrayIcon* tray_ = nullptr;
    AboutDialog* about_ = nullptr;
    QAction* startWithDesktop_ = nullptr;

    TriviaPage* triviaPage_ = nullptr;
    ReviewPage* reviewPage_ = nullptr;
    EssayController* essay_ = nullptr;
    PlacesPage* placesPage_ = nullptr;
    PlaceSelector* placeSelector_ = nullptr;
    AnniversaryPage* anniversaryPage_ = nullptr;
    LunarTodayLabel* lunarTodayLabel_ = nullptr;
    DiaryPage* diaryPage_ = nullptr;
    JobTreePage* jobTreePage_ = nullptr;
    JobListPage* jobListPage_ = nullptr;
    OpeningHoursWatch* openingHoursWatch_ = nullptr;
    SchedulePage* schedulePage_ = nullptr;
    ReminderCenter* reminders_ = nullptr;
    AppointmentFileWatch* appointmentWatch_ = nullptr;
    // The steps of the start that have not run yet, and what the start could not load.
    std::optional<StepSequence> restOfStart_;
    std::vector<std::pair<std::string, std::string>> startFailures_;

    bool saving_ = false;
    bool created_ = false;
    bool closing_ = false;
    bool closed_ = false;
};

} // namespace kelvaro
