// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/shell/main_form.h"

#include "core/base/clock.h"
#include "core/base/error.h"
#include "core/calendar/lunar_calendar.h"
#include "core/shell/data_paths.h"
#include "core/shell/error_text.h"
#include "core/text/file_io.h"
#include "desk/desk_layer.h"
#include "ui/base/follow_workspace.h"
#include "ui/base/message_service.h"
#include "ui/base/refresh_after.h"
#include "ui/caldav/calendar_sync_runner.h"
#include "ui/calendar/anniversary_page.h"
#include "ui/calendar/diary_page.h"
#include "ui/calendar/lunar_today_label.h"
#include "ui/calendar/month_calendar.h"
#include "ui/essay/essay_controller.h"
#include "ui/jobs/job_list_page.h"
#include "ui/places/place_selector.h"
#include "ui/places/places_page.h"
#include "ui/review/review_page.h"
#include "ui/schedule/appointment_file_watch.h"
#include "ui/schedule/reminder_center.h"
#include "ui/schedule/schedule_page.h"
#include "ui/shell/icons/drawn_icon.h"
#include "ui/shell/nav_bar.h"
#include "ui/startup/first_frame.h"
#include "ui/trivia/trivia_page.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QGroupBox>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <chrono>
#include <iostream>
#include <utility>

namespace kelvaro {

namespace {

// clGradientActiveCaption as the desktop shows it by default.
const QColor windowBackground(185, 209, 234);

// The first step the window's first frame does not wait for.
constexpr const char* firstStepAfterFirstFrame = "AddTrayIcon";

} // namespace

MainForm::MainForm(ShellServices services, Workspace& workspace, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint),
      services_(std::move(services)), workspace_(workspace) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Kelvaro 2.0"));
    setWindowIcon(drawnIcon(QStringLiteral("kelvaro")));

    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(13);
    setFont(font);

    pageArea_ = new QWidget(this);
    pageArea_->setObjectName(QStringLiteral("ClientArea"));
    pageArea_->setFixedSize(clientWidth, clientHeight);
    pageArea_->setAutoFillBackground(true);
    QPalette palette = pageArea_->palette();
    palette.setColor(QPalette::Window, windowBackground);
    pageArea_->setPalette(palette);
    setCentralWidget(pageArea_);

    navBar_ = new NavBar(pageArea_);
    navBar_->setGeometry(0, 0, 169, clientHeight);
    connect(navBar_, &NavBar::itemClicked, this, &MainForm::navigate);

    // A write between saves (a trivia added, an appointment entered, a Refresh) may be the
    // first to find the data folder gone: the whole save runs then, so the folder comes back
    // with everything the program holds before that write goes into it.
    workspace_.setFolderLostHandler([this] {
        // Within a save the folder has just been made again, or cannot be.
        if (!saving_)
            saveAll();
    });

    buildPages();
    buildMenus();
    buildAppointmentFileActions();
    // The essay reads the workspace, never a page: it works whichever pages are built.
    essay_ = new EssayController(
        services_.desk, workspace_.settings(), services_.messages, desktopMenu_,
        [this] {
            const LocalDateTime now = services_.clock.now();
            return workspace_.essayInput(now, LunarTodayLabel::shortDateText(now).toStdString());
        },
        [this] { refreshReminders(); }, this);
    buildReminders();
    buildAppointmentWatch();
    buildTray();
    buildCalendarSync();
    // The start-up fills the place selector on the Jobs page and shows that page.
    buildPage(QStringLiteral("ListTasksGroupBox"));

    setFixedSize(clientWidth, clientHeight + menuBar()->sizeHint().height());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

MainForm::~MainForm() {
    // FormDestroy: a window that goes away without a completed close still saves.
    if (created_ && !closed_) {
        releaseDesktop();
        tray_->hide();
    }
    // The pages, watches and timers use the window's services and settings store, which as
    // members go before QWidget's destructor would delete them (and hide the pages, which
    // stores their typed edits): they go first, while what they use is still there.
    QList<QPointer<QObject>> children;
    for (QObject* child : this->children()) {
        if (!qobject_cast<QLayout*>(child))
            children << child;
    }
    for (const QPointer<QObject>& child : children)
        delete child.data();
}

// The appointment reminders run from the start; the schedule page is built when a reminder's
// appointment is first to be shown.
void MainForm::buildReminders() {
    reminders_ = new ReminderCenter(workspace_.appointments(), services_.clock, this);
    connect(reminders_, &ReminderCenter::openRequested, this,
            [this](const DueReminder& reminder) { schedulePage()->openReminder(reminder); });
    followWorkspace(reminders_, workspace_.views(), WorkspacePart::Appointments,
                    [this](const WorkspaceViews::Change& apply) {
                        refreshAfter(apply, [this] { reminders_->appointmentsLoaded(); });
                    });
}

// What another program writes into the appointments file (`kelvaro --import`, a second
// Kelvaro) is read again and shown, from the load of the start on.
void MainForm::buildAppointmentWatch() {
    appointmentWatch_ =
        new AppointmentFileWatch(workspace_.appointments(), services_.messages, this);
    // Watched from the first load on, whether it succeeded or not.
    followWorkspace(appointmentWatch_, workspace_.views(), WorkspacePart::Appointments,
                    [this](const WorkspaceViews::Change& apply) {
                        refreshAfter(apply, [this] { appointmentWatch_->start(); });
                    });
    workspace_.appointments().addChangeListener([this](AppointmentStore::ChangeOrigin origin) {
        if (origin == AppointmentStore::ChangeOrigin::Reload)
            appointmentsChangedElsewhere();
    });
}

void MainForm::appointmentsChangedElsewhere() {
    // Read again from the file or the server: whatever shows them shows them as loaded.
    workspace_.views().change(WorkspacePart::Appointments, [] {});
}

// The order of loading matters: the places decide the job list, the job tree commits to the
// day log before the review closes the day, and the reminders need the anniversaries.
StepSequence MainForm::startupSequence() {
    StepSequence steps;
    steps.add("ReadSettings", [this] {
        // A bad colour and a bad code page are both said, and the code page is set either way.
        std::vector<std::string> failures;
        try {
            store_.load(workspace_.settings());
        } catch (const Error& e) {
            failures.emplace_back(errorBoxText(e.what()));
        }
        try {
            workspace_.applyCodePage();
        } catch (const Error& e) {
            failures.emplace_back(errorBoxText(e.what()));
        }
        workspace_.takePlaceChoiceFromSettings();
        if (failures.size() == 1)
            throw Error(failures.front());
        if (!failures.empty())
            throw Error(failures.front() + "\n" + failures.back());
    });
    steps.add("CheckActiveDesktop", [this] { essay_->checkActiveDesktop(); });
    steps.add("SetMainWindow", [this] { services_.desk.setMainWindow(std::uintptr_t(winId())); });
    steps.add("LoadTodaysDiaryPage", [this] {
        const LocalDateTime now = services_.clock.now();
        workspace_.loadDiaryPage(std::chrono::year{now.year} /
                                 std::chrono::month{unsigned(now.month)} /
                                 std::chrono::day{unsigned(now.day)});
    });
    steps.add("CreateOpenPlaceNames", [this] { workspace_.openPlaceNames().clear(); });
    steps.add("CreateLunarTables", [] { createLunarTables(); });
    // Before anything is saved: temporaries of a save that was killed are litter.
    steps.add("RemoveStaleTemporaries",
              [this] { removeStaleTemporaries(workspace_.pathOf(dataPaths::dataFolder)); });
    steps.add("LoadPlacesList", [this] { workspace_.loadPlaces(); });
    steps.add("FillTaskPlaceCombo", [this] { placeSelector_->fillTaskPlaceCombo(); });
    steps.add("SelectCurrentPlace", [this] {
        // From the stored settings: filling the selector has already emptied the choice.
        const Settings& stored = workspace_.settings();
        placeSelector_->setUsePlace(stored.tasksUsePlace);
        placeSelector_->selectStartupPlace(stored.curPlace);
        placeSelector_->taskPlaceComboChange();
    });
    // The commit of finished jobs appends to today's day log before the day is closed.
    steps.add("LoadJobTree", [this] { loadJobTree(); });
    steps.add("RebuildJobList", [this] { jobListPage_->rebuildJobList(); });
    // What the first frame shows ends here: the Jobs page with its places and its list. The
    // steps after it can wait until the window is on the screen.
    steps.add("ShowJobsPage", [this] { showPage(QStringLiteral("ListTasksGroupBox")); });
    // Neither the tray nor the trivia is on the first frame; the essay that shows the trivia
    // starts once the start is complete.
    steps.add("AddTrayIcon", [this] { tray_->show(); });
    steps.add("LoadTrivia", [this] { workspace_.loadTrivia(); });
    // Closes the day (yesterday's records leave the day log before today's are counted)
    // and counts today's review, for the review page now or when it is built.
    steps.add("ReviewToday", [this] { workspace_.reviewToday(services_.clock.now()); });
    steps.add("LoadAnniversaries", [this] { workspace_.loadAnniversaries(); });
    steps.add("RefreshReminders", [this] { refreshReminders(); });
    // A file that fails to load is said here and stays read-only; the start goes on.
    steps.add("LoadAppointments", [this] { workspace_.loadAppointments(); });
    steps.add("OpenHelpFirstTime", [this] {
        if (!workspace_.settings().firstTime)
            return;
        helpFileClick();
        workspace_.settings().firstTime = false;
        store_.writeValue(QStringLiteral("FirstTime"), QStringLiteral("0"));
    });
    return steps;
}

StepSequence MainForm::saveSequence() {
    StepSequence steps;
    steps.add("WriteSettings", [this] {
        workspace_.putPlaceChoiceIntoSettings();
        store_.save(workspace_.settings());
    });
    // A file that failed to load is skipped by its own step, never overwritten.
    steps.add("CommitTrivia", [this] { workspace_.saveTrivia(services_.clock.now()); });
    steps.add("SavePlacesFile", [this] { workspace_.savePlaces(); });
    steps.add("SaveJobsFile", [this] { workspace_.saveJobs(); });
    steps.add("SaveAppointments", [this] { workspace_.saveAppointments(); });
    steps.add("SaveAnniversaries", [this] { workspace_.saveAnniversaries(); });
    steps.add("SaveDiaryPage", [this] { workspace_.storeDiaryPage(); });
    return steps;
}

void MainForm::formCreate() {
    beginStart();
    finishStart();
}

void MainForm::formCreateAroundFirstFrame() {
    beginStart();
    // A window that is never painted still gets the rest of its data, after a second.
    afterFirstFrame(
        this, this, [this] { finishStart(); }, std::chrono::seconds(1));
}

void MainForm::beginStart() {
    created_ = true;
    StepSequence steps = startupSequence();
    StepSequence rest = steps.takeFrom(firstStepAfterFirstFrame);
    steps.run(keepStartFailure());
    // Kept only now: a save from a box of these steps must not run the rest before them.
    restOfStart_ = std::move(rest);
}

StepSequence::FailureHandler MainForm::keepStartFailure() {
    return [this](const std::string& step, const std::string& error) {
        startFailures_.emplace_back(step, error);
    };
}

bool MainForm::completeStart(const StepSequence::FailureHandler& onFailure) {
    if (!restOfStart_)
        return false;
    // Taken before it runs: a box it opens, or a save made from there, must not run it again.
    const StepSequence rest = *std::exchange(restOfStart_, std::nullopt);
    rest.run(keepStartFailure());
    for (const auto& [step, error] : std::exchange(startFailures_, {}))
        onFailure(step, error);
    // The desktop start follows one second later, with everything it shows loaded.
    essay_->start();
    emit startCompleted();
    return true;
}

void MainForm::finishStart() {
    // One box for the whole start: a missing or unreadable data folder fails every file, and
    // the user needs to hear it once, with each file named.
    QStringList failures;
    completeStart([&](const std::string&, const std::string& error) {
        const QString text = QString::fromStdString(errorBoxText(error));
        if (!failures.contains(text))
            failures << text;
    });
    if (!failures.isEmpty())
        services_.messages.showError(failures.join(QLatin1Char('\n')));
}

bool MainForm::saveAll(const StepSequence::FailureHandler& onFailure,
                       const NoticeHandler& onNotice) {
    // A save, the one at the end of a session included, follows a complete start: the day's
    // close and the files the rest loads are never skipped by an end that came early.
    completeStart(onFailure);
    const QScopedValueRollback<bool> saving(saving_, true);
    StepSequence steps = saveSequence();
    if (!restoreDataFolder(onFailure, onNotice) && workspace_.dataFolder().takenElsewhere()) {
        // Another instance runs on the folder made again: only the settings, which live
        // elsewhere, are ours to write.
        steps.takeFrom("CommitTrivia");
        steps.run(onFailure);
        return false;
    }
    // A folder that could not be made again fails each file in its own words after it.
    return steps.run(onFailure);
}

bool MainForm::restoreDataFolder(const StepSequence::FailureHandler& onFailure,
                                 const NoticeHandler& onNotice) {
    std::optional<std::filesystem::path> lost;
    try {
        lost = workspace_.restoreDataFolder();
    } catch (const Error& e) {
        onFailure("RestoreDataFolder", e.what());
        return false;
    }
    if (!lost)
        return true;
    onNotice(tr("The data folder \"%1\" was deleted or moved while Kelvaro was running. It has "
                "been made again at the same place, and everything Kelvaro held is written into "
                "it: the trivia, the places, the jobs, the anniversaries, today's diary page and "
                "the appointments. What was only in the folder is not: the day log (done.lst, "
                "alldone.lst) starts empty, and the other diary pages and the sayings are "
                "missing; if the folder was moved, they are still where it went.")
                 .arg(QString::fromStdString(lost->string())));
    return true;
}

bool MainForm::saveAll() {
    // One box for the whole save: a read-only or full disk fails every file, and the user
    // needs to hear it once, with each file named.
    QStringList failures;
    QStringList notices;
    const bool saved = saveAll(
        [&](const std::string&, const std::string& error) {
            failures << QString::fromStdString(errorBoxText(error));
        },
        [&](const QString& notice) { notices << notice; });
    for (const QString& notice : notices)
        services_.messages.showInformation(notice);
    if (!failures.isEmpty())
        services_.messages.showError(failures.join(QLatin1Char('\n')));
    return saved;
}

bool MainForm::releaseDesktop(const StepSequence::FailureHandler& onFailure,
                              const NoticeHandler& onNotice) {
    const bool saved = saveAll(onFailure, onNotice);
    essay_->detach();
    return saved;
}

bool MainForm::releaseDesktop() {
    const bool saved = saveAll();
    essay_->detach();
    return saved;
}

bool MainForm::formClose() {
    // What could not be saved has been shown; keeping the program alive would not save it
    // either, and an Exit that does nothing leaves the user no way out.
    const bool saved = releaseDesktop();
    tray_->hide();
    closed_ = true;
    return saved;
}

void MainForm::endSession() {
    if (closed_)
        return;
    // Nobody may be there to answer a box at logout: failures go to the session's log.
    releaseDesktop(
        [](const std::string& step, const std::string& error) {
            std::cerr << "Kelvaro: " << step << ": " << error << '\n';
        },
        [](const QString& notice) { std::cerr << "Kelvaro: " << notice.toStdString() << '\n'; });
    tray_->hide();
    closed_ = true;
    emit exitRequested();
}

void MainForm::exitProgram() {
    if (closed_ || closing_)
        return;
    closing_ = true;
    formClose();
    closing_ = false;
    hide();
    emit exitRequested();
}

void MainForm::refreshReminders() {
    const LocalDateTime today = services_.clock.now();
    workspace_.refreshReminders(today);
    lunarTodayLabel_->showDay(today);
}

void MainForm::muSaveClick() {
    saveAll();
}
void MainForm::muExitClick() {
    exitProgram();
}
void MainForm::pmExitKelvaroClick() {
    exitProgram();
}

void MainForm::pmShowUIClick() {
    showNormal();
    raise();
    activateWindow();
}

void MainForm::muAboutClick() {
    AboutDialog* about = aboutDialog();
    about->move(geometry().center() - about->rect().center());
    about->exec();
}

AboutDialog* MainForm::aboutDialog() {
    if (!about_)
        about_ = new AboutDialog(services_.openUrl, this);
    return about_;
}

void MainForm::helpFileClick() {
    services_.openUrl(QUrl::fromLocalFile(
        QDir::current().absoluteFilePath(QString::fromStdString(dataPaths::helpFile.string()))));
}

bool MainForm::trayAvailable() const {
    return tray_->isVisible() && services_.systemTrayAvailable();
}

void MainForm::hideToBackground() {
    // Without a notification area a hidden window could never come back.
    if (trayAvailable())
        hide();
    else
        showMinimized();
}

void MainForm::closeEvent(QCloseEvent* event) {
    if (closed_) {
        event->accept();
        return;
    }
    event->ignore();
    hideToBackground();
}

void MainForm::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized() && trayAvailable()) {
        QTimer::singleShot(0, this, [this] {
            setWindowState(windowState() & ~Qt::WindowMinimized);
            hide();
        });
    }
}

} // namespace kelvaro
