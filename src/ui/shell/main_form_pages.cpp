// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's pages. A page is built the first time it is shown or asked for: a start
// pays only for the page it shows, and each page built later shows the data the start-up has
// loaded meanwhile. Until then a placeholder of the same name and caption holds its place and
// keeps what other subsystems put on it.

#include "ui/base/follow_workspace.h"
#include "ui/base/message_service.h"
#include "ui/base/refresh_after.h"
#include "ui/calendar/anniversary_page.h"
#include "ui/calendar/diary_page.h"
#include "ui/calendar/lunar_today_label.h"
#include "ui/essay/essay_controller.h"
#include "ui/jobs/job_list_page.h"
#include "ui/jobs/job_tree_page.h"
#include "ui/jobs/opening_hours_watch.h"
#include "ui/places/place_selector.h"
#include "ui/places/places_page.h"
#include "ui/review/review_page.h"
#include "ui/schedule/reminder_center.h"
#include "ui/schedule/schedule_page.h"
#include "ui/shell/main_form.h"
#include "ui/shell/nav_bar.h"
#include "ui/trivia/trivia_page.h"

#include <QGroupBox>
#include <QPushButton>
#include <QTimer>
#include <utility>

namespace kelvaro {

namespace {

const QString placesName = QStringLiteral("EditPlacesGroupBox");
const QString jobTreeName = QStringLiteral("EditTasksGroupBox");
const QString triviaName = QStringLiteral("ListTodoGroupBox");
const QString jobListName = QStringLiteral("ListTasksGroupBox");
const QString reviewName = QStringLiteral("TodayReviewGroupBox");
const QString anniversaryName = QStringLiteral("EditAnuGroupBox");
const QString diaryName = QStringLiteral("ListAnuGroupBox");
const QString scheduleName = QStringLiteral("SchedulerGroupBox");

const QRect pageGeometry(176, 8, 737, 579);

QString pageCaption(const QString& page) {
    static const QMap<QString, QString> captions{
        {triviaName, QStringLiteral("Trivia")},
        {jobListName, QStringLiteral("Jobs")},
        {jobTreeName, QStringLiteral("Job Tree")},
        {placesName, QStringLiteral("Setting Places")},
        {anniversaryName, QStringLiteral("Setting Calendar")},
        {diaryName, QStringLiteral("Diary Keeping")},
        {scheduleName, QStringLiteral("Schedules")},
        {reviewName, QStringLiteral("Today")}};
    return captions.value(page);
}

} // namespace

const QStringList MainForm::pageNames{placesName, jobTreeName,     triviaName, jobListName,
                                      reviewName, anniversaryName, diaryName,  scheduleName};

void MainForm::buildPages() {
    for (const QString& name : pageNames) {
        auto* placeholder = new QGroupBox(pageCaption(name), pageArea_);
        placeholder->setObjectName(name);
        installPage(placeholder);
    }
    lunarTodayLabel_ = new LunarTodayLabel(page(diaryName));
    lunarTodayLabel_->setGeometry(12, 24, 440, 33);
    lunarTodayLabel_->setText(QStringLiteral("Hello World"));

    unbuilt_.insert(triviaName, [this] {
        triviaPage_ = new TriviaPage(workspace_, services_.messages, services_.clock);
        installPage(triviaPage_);
        essay_->connectButton(triviaPage_->updateToDesktopButton());
        triviaPage_->refreshRows();
    });
    // The page shows the places list and the editor as they are when it is made, and as
    // every load leaves them after.
    unbuilt_.insert(placesName, [this] {
        placesPage_ =
            new PlacesPage(workspace_.placesEditor(), workspace_.placesList(), services_.messages);
        installPage(placesPage_);
        followWorkspace(placesPage_, workspace_.views(), WorkspacePart::Places,
                        [page = placesPage_](const WorkspaceViews::Change& apply) {
                            refreshAfter(apply, [page] { page->refresh(); });
                        });
    });
    unbuilt_.insert(jobListName, [this] { buildJobListPage(); });
    unbuilt_.insert(jobTreeName, [this] {
        jobTreePage_ = new JobTreePage(workspace_, services_.messages, services_.clock);
        installPage(jobTreePage_);
        connect(jobTreePage_, &JobTreePage::jobListToRebuild, this, &MainForm::rebuildJobList);
        // Neither switch highlights a navigation item or refills a place selector.
        connect(jobTreePage_, &JobTreePage::switchToTasksView, this,
                [this] { showPage(jobListName); });
    });
    // The page reads the anniversaries as they are when it is made, and after every load.
    unbuilt_.insert(anniversaryName, [this] {
        anniversaryPage_ = new AnniversaryPage(workspace_.anniversaries(), workspace_.codePage(),
                                               services_.messages);
        installPage(anniversaryPage_);
        followWorkspace(anniversaryPage_, workspace_.views(), WorkspacePart::Anniversaries,
                        [page = anniversaryPage_](const WorkspaceViews::Change& apply) {
                            refreshAfter(apply, [page] { page->refillRows(); });
                        });
        connect(anniversaryPage_, &AnniversaryPage::anniversariesChanged, this,
                &MainForm::refreshReminders);
    });
    unbuilt_.insert(reviewName, [this] {
        reviewPage_ = new ReviewPage(workspace_, services_.clock, services_.reviewCharts);
        installPage(reviewPage_);
    });
    unbuilt_.insert(diaryName, [this] {
        diaryPage_ = new DiaryPage(workspace_, services_.messages, services_.clock);
        installPage(diaryPage_);
        guarded(services_.messages, [this] { diaryPage_->showKeptPage(); });
    });
    unbuilt_.insert(scheduleName, [this] {
        schedulePage_ =
            new SchedulePage(workspace_.appointments(), services_.messages, services_.clock);
        installPage(schedulePage_);
        // A reminder's "Open" brings the window, on the appointments.
        connect(schedulePage_, &SchedulePage::pageWanted, this, [this] {
            pmShowUIClick();
            navigate(QStringLiteral("Schedules"));
        });
        connect(schedulePage_, &SchedulePage::appointmentsEdited, reminders_,
                &ReminderCenter::appointmentsChanged);
        followWorkspace(schedulePage_, workspace_.views(), WorkspacePart::Appointments,
                        [page = schedulePage_](const WorkspaceViews::Change& apply) {
                            refreshAfter(apply, [page] { page->appointmentsLoaded(); });
                        });
        // Appointments loaded (or synced) before the page existed are shown as a load shows them.
        if (workspace_.appointments().state() != AppointmentStore::State::NotLoaded)
            schedulePage_->appointmentsLoaded();
    });
    buildRoutes();
}

void MainForm::buildJobListPage() {
    jobListPage_ = new JobListPage(workspace_, services_.messages);
    installPage(jobListPage_);
    essay_->connectButton(jobListPage_->updateToDesktopButton());
    // The current place sits on the Jobs page, below the job list.
    placeSelector_ = new PlaceSelector(workspace_.placesDocument(), workspace_.placesList(),
                                       workspace_.openPlaceNames(), workspace_.placeChoice(),
                                       services_.clock, services_.messages, jobListPage_);
    jobListPage_->setPlaceSelector(placeSelector_);
    openingHoursWatch_ = new OpeningHoursWatch(
        services_.clock,
        [this](const LocalDateTime& now) { return workspace_.nextOpeningChange(now); }, this);

    jobListPage_->setJobTreeLoader([this] { loadJobTree(); });
    connect(placeSelector_, &PlaceSelector::jobListToRebuild, this, &MainForm::rebuildJobList);
    connect(jobListPage_, &JobListPage::switchToJobsView, this, [this] { showPage(jobTreeName); });
    // The five-minute essay tick also notices a clock that jumped past an opening boundary.
    connect(essay_->applyEssayTimer(), &QTimer::timeout, openingHoursWatch_,
            &OpeningHoursWatch::checkClock);
    connect(openingHoursWatch_, &OpeningHoursWatch::openingChanged, this, [this] {
        placeSelector_->taskPlaceComboChange();
        guarded(services_.messages, [this] { essay_->composeEssay(); });
    });
}

void MainForm::buildRoutes() {
    auto route = [this](const QString& item, const QString& page,
                        std::function<void()> extra = {}) {
        routes_.insert(item, Route{page, std::move(extra)});
    };
    route(QStringLiteral("Todos"), triviaName);
    route(QStringLiteral("Tasks"), jobListName, [this] { placeSelector()->refillPlaceChoices(); });
    route(QStringLiteral("Schedules"), scheduleName, [this] { schedulePage()->schedulesClick(); });
    route(QStringLiteral("AnuRemind"), diaryName);
    route(QStringLiteral("SettingSchedule"), scheduleName,
          [this] { schedulePage()->settingScheduleClick(); });
    route(QStringLiteral("SettingJobs"), jobTreeName,
          [this] { jobTreePage()->settingJobsClick(); });
    route(QStringLiteral("SettingAnu"), anniversaryName);
    route(QStringLiteral("SettingPlaces"), placesName);
    route(QStringLiteral("TodayReview"), reviewName, [this] {
        reviewPage()->setTitle(QStringLiteral("Today"));
        reviewPage()->reviewToday();
    });
    route(QStringLiteral("PastReview"), reviewName, [this] {
        reviewPage()->setTitle(QStringLiteral("Recently"));
        reviewPage()->reviewRecent();
    });
}

void MainForm::buildPage(const QString& name) {
    const auto found = unbuilt_.find(name);
    if (found == unbuilt_.end())
        return;
    // Out of the table before it runs: a page whose filling reaches for the page itself must
    // find it built rather than build a second one.
    const std::function<void()> build = std::move(*found);
    unbuilt_.erase(found);
    build();
}

bool MainForm::isPageBuilt(const QString& name) const {
    return pageNames.contains(name) && !unbuilt_.contains(name);
}

JobTreePage* MainForm::jobTreePage() {
    buildPage(jobTreeName);
    return jobTreePage_;
}

JobListPage* MainForm::jobListPage() {
    buildPage(jobListName);
    return jobListPage_;
}

PlaceSelector* MainForm::placeSelector() {
    buildPage(jobListName);
    return placeSelector_;
}

OpeningHoursWatch* MainForm::openingHoursWatch() {
    buildPage(jobListName);
    return openingHoursWatch_;
}

ReviewPage* MainForm::reviewPage() {
    buildPage(reviewName);
    return reviewPage_;
}

SchedulePage* MainForm::schedulePage() {
    buildPage(scheduleName);
    return schedulePage_;
}

void MainForm::installPage(QGroupBox* page) {
    const QString name = page->objectName();
    Q_ASSERT(pageNames.contains(name));
    if (QGroupBox* old = pages_.value(name); old && old != page) {
        // What other subsystems put on a page (today's label, the current-place selector)
        // belongs to the page, whichever widget that page is.
        for (QWidget* child : old->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            child->setParent(page);
            child->show();
        }
        old->deleteLater();
    }
    page->setParent(pageArea_);
    page->setGeometry(pageGeometry);
    page->setVisible(false);
    pages_.insert(name, page);
}

QGroupBox* MainForm::page(const QString& name) const {
    return pages_.value(name);
}

QString MainForm::visiblePage() const {
    for (const QString& name : pageNames)
        if (!pages_.value(name)->isHidden())
            return name;
    return {};
}

void MainForm::showPage(const QString& name) {
    buildPage(name);
    for (const QString& each : pageNames)
        pages_.value(each)->hide();
    if (QGroupBox* shown = pages_.value(name))
        shown->show();
}

void MainForm::navigate(const QString& item) {
    guarded(services_.messages, [&] {
        if (item == QLatin1String("HelpFile")) {
            helpFileClick();
            return;
        }
        const auto found = routes_.constFind(item);
        if (found == routes_.constEnd())
            return;
        navBar_->highlightNavItem(item);
        showPage(found->page);
        if (found->extra)
            found->extra();
    });
}

void MainForm::rebuildJobList() {
    guarded(services_.messages, [this] { jobListPage()->rebuildJobList(); });
    // A new place or a new filter setting has its own next opening or closing.
    openingHoursWatch()->rearm();
}

void MainForm::loadJobTree() {
    // Without its page the tree is loaded all the same: the commit of finished jobs and the
    // job list do not wait for the tree to be looked at.
    workspace_.loadJobTree(services_.clock.now());
}

} // namespace kelvaro
