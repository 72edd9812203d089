// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/schedule/appointment_store.h"
#include "jobs/jobs_page_fixture.h"
#include "support/main_form_harness.h"
#include "ui/calendar/diary_page.h"
#include "ui/calendar/lunar_today_label.h"
#include "ui/calendar/month_calendar.h"
#include "ui/essay/essay_controller.h"
#include "ui/review/review_page.h"
#include "ui/schedule/reminder_alarm.h"
#include "ui/schedule/reminder_center.h"
#include "ui/schedule/reminder_window.h"
#include "ui/schedule/schedule_page.h"
#include "ui/shell/nav_bar.h"

#include <QAbstractItemView>
#include <QAction>
#include <QDialog>
#include <QGroupBox>
#include <QListWidget>
#include <QPieSeries>
#include <QPieSlice>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <filesystem>
#include <memory>

using namespace kelvaro;
using testing::job;
using testing::place;

namespace {

using Harness = testing::MainFormHarness;

// Today is Sunday 13 December 2026 (the harness's clock).
const QString todaysDiaryFile = QStringLiteral("dat/diary/2026/12/13");

// Walks MainForm::pageNames in their own order and keeps each name isPageBuilt reports, so
// comparing the result with a one-name list checks both which page is built and that no other is.
QStringList builtPages(MainForm& form) {
    QStringList built;
    for (const QString& name : MainForm::pageNames)
        if (form.isPageBuilt(name))
            built << name;
    return built;
}

// Compares meta-objects exactly: a qobject_cast or inherits() check would also accept any subclass
// of QGroupBox, so only a widget whose most-derived class is QGroupBox itself counts as a
// placeholder here.
bool isPlaceholder(const QGroupBox* page) {
    return page->metaObject() == &QGroupBox::staticMetaObject;
}

// Clicks the nav bar's own button, found by its object name, so the page is reached by the route a
// user takes rather than by calling showPage directly.
void click(Harness& h, const QString& item) {
    h.navBar()->findChild<QToolButton*>(item)->click();
}

// The dynamic_cast to a reference throws std::bad_cast when charts() is not a QtReviewCharts, so
// this helper only fits that chart type; labels come back in the series' slice order.
QStringList sliceLabels(ReviewPage* page) {
    QStringList labels;
    for (QPieSlice* slice : dynamic_cast<QtReviewCharts&>(*page->charts()).series()->slices())
        labels << slice->label();
    return labels;
}

} // namespace

// The pages of the main window are built when first shown: a start builds only the page it
// shows, a page built later shows what the start-up loaded, and a save leaves the files of the
// pages never built as they were.
class MainFormPagesTest final : public QObject {
    Q_OBJECT

private:
    // Made afresh in init and dropped in cleanup, so the files written for one test function never
    // reach the next.
    std::unique_ptr<testing::FreshHome> home_;

private slots:
    void init() {
        // The home must report isReady before any data file is written into it; every later
        // writeFile lands in this home.
        home_ = std::make_unique<testing::FreshHome>(testing::FreshHome::Start::Again);
        QVERIFY(home_->isReady());
        // Three lines ending in CRLF, so the trivia view is expected to show 3 rows.
        QVERIFY(testing::writeFile(QStringLiteral("dat/todo.lst"),
                                   "Buy stamps\r\nCall the plumber\r\nWater the plants\r\n"));
        // Two places, Home and Market, hence the places view's expected count of 2.
        QVERIFY(
            testing::writeFile(QStringLiteral("dat/PLACES.xml"),
                               testing::placesFile(place("Home", 0, 24) + place("Market", 9, 18))));
        // Two top-level jobs, Taxes then Garden, with Dig and Plant under Garden: the job tree
        // counts 2 top-level rows, and Garden sits at row 1 with 2 children.
        QVERIFY(testing::writeFile(
            QStringLiteral("dat/JOBS.xml"),
            testing::jobsFile(job("Taxes") + job("Garden", "", job("Dig") + job("Plant")))));
        // Two anniversary lines give the anniversary view its 2 rows; the 12-14 entry is the next
        // day after today's 13th, which the essay test reads as "Tomorrow is Office party".
        QVERIFY(testing::writeFile(QStringLiteral("dat/AnuDate.lst"),
                                   "S:12-14:Office party\r\nL:1-1:Spring Festival\r\n"));
        // One record starting with # and one with @, both on today's date; the review tests expect
        // these to count as one trivia event and one job.
        QVERIFY(
            testing::writeFile(QStringLiteral("dat/done.lst"),
                               "#2026-12-13/08:00:00/stamps\r\n@2026-12-13/08:30:00/taxes\r\n"));
        // The year and month folders are made first so today's diary file can be written under
        // them.
        QVERIFY(QDir().mkpath(QStringLiteral("dat/diary/2026/12")));
        // CRLF inside and no final line break: the memo shows it with a bare "\n", and a save
        // writes "\r\n" back, as the diary tests compare byte for byte.
        QVERIFY(testing::writeFile(todaysDiaryFile, "Dear diary\r\nA quiet day"));
    }

    // Destroying the home here, not in the next init, ends each test's files before the next test
    // starts.
    void cleanup() { home_.reset(); }

    void aStartBuildsOnlyTheJobsPage() {
        Harness h;
        // Checked right after formCreate returns: only the visible Jobs page has been built.
        h.form->formCreate();
        QVERIFY2(h.messages.errors.isEmpty(), qPrintable(h.messages.errors.join('|')));
        QCOMPARE(h.form->visiblePage(), QStringLiteral("ListTasksGroupBox"));
        QCOMPARE(builtPages(*h.form), QStringList{"ListTasksGroupBox"});
        // For every page, a placeholder stands exactly where the page is unbuilt; then the page is
        // built and must keep the caption the placeholder showed. ListTasksGroupBox is already
        // built, so buildPage on a built page must leave it a real page.
        for (const QString& name : MainForm::pageNames) {
            QGroupBox* page = h.form->page(name);
            QCOMPARE(isPlaceholder(page), !h.form->isPageBuilt(name));
            // The placeholder carries the caption the page will have.
            const QString caption = page->title();
            // buildPage puts a new widget in the page's place, so page(name) is fetched again
            // below rather than reusing the pointer to the placeholder.
            h.form->buildPage(name);
            QVERIFY2(!isPlaceholder(h.form->page(name)), qPrintable(name));
            QCOMPARE(h.form->page(name)->title(), caption);
        }
    }

    // Each list shows the rows the start-up loaded the moment its page first appears.
    void aPageShownTheFirstTimeShowsTheLoadedData_data() {
        // item is the nav bar button's object name, page the group box shown, view the object name
        // of its item view, rows the expected top-level row count.
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("view");
        QTest::addColumn<int>("rows");
        QTest::newRow("trivia") << "Todos"
                                << "ListTodoGroupBox"
                                << "TodoListView" << 3;
        QTest::newRow("places") << "SettingPlaces"
                                << "EditPlacesGroupBox"
                                << "PlacesEditView" << 2;
        QTest::newRow("anniversaries") << "SettingAnu"
                                       << "EditAnuGroupBox"
                                       << "AnuEditView" << 2;
        QTest::newRow("job tree") << "SettingJobs"
                                  << "EditTasksGroupBox"
                                  << "TasksEditView" << 2;
    }
    // Each row checks that a click builds the page, swaps out the placeholder, and that the new
    // view already holds the start-up's rows.
    void aPageShownTheFirstTimeShowsTheLoadedData() {
        QFETCH(QString, item);
        QFETCH(QString, page);
        QFETCH(QString, view);
        QFETCH(int, rows);
        Harness h;
        h.form->formCreate();
        // A QPointer becomes null when the placeholder is deleted, so its removal can be watched
        // without keeping a dangling pointer.
        const QPointer<QGroupBox> placeholder = h.form->page(page);
        QVERIFY(isPlaceholder(placeholder));
        // No such view exists anywhere in the form before the click, which shows the start did not
        // build this page ahead of time.
        QVERIFY(!h.form->findChild<QAbstractItemView*>(view));

        click(h, item);
        QCOMPARE(h.form->visiblePage(), page);
        QVERIFY(h.form->isPageBuilt(page));
        QVERIFY(!isPlaceholder(h.form->page(page)));
        auto* shown = h.form->page(page)->findChild<QAbstractItemView*>(view);
        QVERIFY(shown);
        // rowCount() with no parent counts top-level rows only, so the job tree gives 2 though it
        // holds four jobs.
        QCOMPARE(shown->model()->rowCount(), rows);
        // QTRY_VERIFY keeps processing events until the pointer clears, so a deletion deferred
        // through the event loop still passes.
        QTRY_VERIFY(placeholder.isNull());
    }

    // A page built before the start (or before a load) shows what each load leaves, as one
    // built after it does: the pages follow the workspace, whoever loads.
    void aPageBuiltBeforeTheStartFollowsItsLoads_data() {
        // Reuses the same four rows; this test fetches page, view and rows but not item.
        aPageShownTheFirstTimeShowsTheLoadedData_data();
    }
    void aPageBuiltBeforeTheStartFollowsItsLoads() {
        QFETCH(QString, page);
        QFETCH(QString, view);
        QFETCH(int, rows);
        Harness h;
        // Built before formCreate, the view exists while the workspace is still empty, hence 0
        // rows. The same view pointer is kept across formCreate, so the page must update in place
        // from the load rather than being rebuilt.
        h.form->buildPage(page);
        auto* shown = h.form->page(page)->findChild<QAbstractItemView*>(view);
        QVERIFY(shown);
        QCOMPARE(shown->model()->rowCount(), 0);
        h.form->formCreate();
        QVERIFY2(h.messages.errors.isEmpty(), qPrintable(h.messages.errors.join('|')));
        QCOMPARE(shown->model()->rowCount(), rows);
    }

    void theDiaryAndTheReviewBuiltBeforeTheStartShowWhatItLoads() {
        Harness h;
        // Both pages are built, and their pointers taken, before the start, so what they show
        // afterwards comes from the load reaching already-built pages.
        h.form->buildPage(QStringLiteral("ListAnuGroupBox"));
        h.form->buildPage(QStringLiteral("TodayReviewGroupBox"));
        DiaryPage* diary = h.diaryPage();
        ReviewPage* review = h.reviewPage();
        h.form->formCreate();
        QVERIFY2(h.messages.errors.isEmpty(), qPrintable(h.messages.errors.join('|')));
        QCOMPARE(diary->diaryMemo()->toPlainText(), QStringLiteral("Dear diary\nA quiet day"));
        QCOMPARE(diary->diaryDateNavigator()->selectedDate(), QDate(2026, 12, 13));
        const QStringList labels = sliceLabels(review);
        QCOMPARE(labels.size(), 2);
        // Only prefixes are compared: "Finished 1 trivia events" is 24 characters and "Finished 1
        // jobs" is 15, so any text after them in the labels is not checked.
        QCOMPARE(labels[0].left(24), QStringLiteral("Finished 1 trivia events"));
        QCOMPARE(labels[1].left(15), QStringLiteral("Finished 1 jobs"));

        diary->diaryMemo()->setPlainText(QStringLiteral("Dear diary\nA busy day"));
        // saveAll is called directly and must report success; the memo's "\n" is written back to
        // disk as "\r\n".
        QVERIFY(h.form->saveAll());
        QCOMPARE(testing::readFile(todaysDiaryFile), QByteArray("Dear diary\r\nA busy day"));
    }

    // The job tree built after the start shows its branches open, as a load shows them.
    void theJobTreeBuiltLaterShowsItsBranchesOpen() {
        Harness h;
        h.form->formCreate();
        click(h, QStringLiteral("SettingJobs"));
        auto* view = h.form->page(QStringLiteral("EditTasksGroupBox"))
                         ->findChild<QAbstractItemView*>(QStringLiteral("TasksEditView"));
        QVERIFY(view);
        // Row 1 is Garden because Taxes comes first in the jobs file.
        const QModelIndex garden = view->model()->index(1, 0);
        QCOMPARE(garden.data().toString(), QStringLiteral("Garden"));
        QCOMPARE(view->model()->rowCount(garden), 2);
        // The item view is cast to QTreeView to ask isExpanded; the check holds only if the page's
        // view is a tree view.
        QVERIFY(static_cast<QTreeView*>(view)->isExpanded(garden));
    }

    void theDiaryShownLaterHoldsTodaysPageAndStoresIt() {
        Harness h;
        h.form->formCreate();
        QVERIFY(!h.form->isPageBuilt(QStringLiteral("ListAnuGroupBox")));
        // Today's label already exists in the form before the diary page is built; its text is
        // kept to check that moving it onto the page does not change it.
        auto* label = h.form->findChild<LunarTodayLabel*>(QStringLiteral("LunarTodayLabel"));
        QVERIFY(label);
        const QString labelText = label->text();

        click(h, QStringLiteral("AnuRemind"));
        DiaryPage* page = h.diaryPage();
        QCOMPARE(h.form->page(QStringLiteral("ListAnuGroupBox")), page);
        QCOMPARE(page->diaryMemo()->toPlainText(), QStringLiteral("Dear diary\nA quiet day"));
        // Today's diary entry must be editable, since the edit below is saved.
        QVERIFY(!page->diaryMemo()->isReadOnly());
        QCOMPARE(page->diaryDateNavigator()->selectedDate(), QDate(2026, 12, 13));
        // Today's label moved onto the page, as it was.
        QCOMPARE(label->parentWidget(), page);
        QCOMPARE(label->text(), labelText);

        page->diaryMemo()->setPlainText(QStringLiteral("Dear diary\nA busy day"));
        // Triggering the muSave action goes through the File menu's path rather than calling
        // saveAll.
        h.form->findChild<QAction*>(QStringLiteral("muSave"))->trigger();
        QCOMPARE(testing::readFile(todaysDiaryFile), QByteArray("Dear diary\r\nA busy day"));
    }

    // The review built later shows the start's count without closing the day again; it is
    // what a review of today counts.
    void theReviewBuiltLaterShowsTheCountOfTheStart() {
        Harness h;
        h.form->formCreate();
        // The review page is unbuilt at this point; its labels and comments are read through
        // reviewPage() before any nav click.
        QVERIFY(!h.form->isPageBuilt(QStringLiteral("TodayReviewGroupBox")));
        ReviewPage* page = h.reviewPage();
        const QStringList labels = sliceLabels(page);
        const QStringList comments = page->comments();
        QVERIFY(!labels.isEmpty());
        QVERIFY(!comments.isEmpty());
        // Showing the page through the nav bar must leave the slice labels and comments equal to
        // those read before, so showing it does not count again.
        click(h, QStringLiteral("TodayReview"));
        QCOMPARE(sliceLabels(page), labels);
        QCOMPARE(page->comments(), comments);
    }

    // The essay reads the loaded data, never a page: the trivia and the reminders are on the
    // desktop with neither of their pages built.
    void theEssayShowsTheDataOfPagesNeverBuilt() {
        Harness h;
        h.form->formCreate();
        EssayController* essay = h.essay();
        // The desktop window lookup is replaced by a fixed handle so attaching does not search for
        // a real desktop; the timer handler is then run directly rather than waited for.
        essay->findDesktopIconView = [] { return std::uintptr_t(1); };
        essay->initializeDesktopTimerTimer();
        QVERIFY(essay->attached());
        const QString shown = h.desk.shownLines.join(QLatin1Char('\n'));
        for (const char* line : {"Call the plumber", "Tomorrow is Office party"})
            QVERIFY2(shown.contains(QLatin1String(line)), qPrintable(shown));
        QVERIFY(!h.form->isPageBuilt(QStringLiteral("ListTodoGroupBox")));
        QVERIFY(!h.form->isPageBuilt(QStringLiteral("EditAnuGroupBox")));
    }

    // The appointment reminders run from the start without the schedule page; a reminder's
    // Open builds the page on the appointment's day.
    void remindersRunWithoutTheSchedulePage() {
        {
            // The braces end the store's life before the harness opens the same database file.
            AppointmentStore before(std::filesystem::path("dat/sched.db"));
            before.load();
            Appointment missed;
            missed.subject = "Dentist";
            // The appointment runs 09:00 to 10:00 on the 15th.
            missed.start = {2026, 12, 15, 9, 0, 0};
            missed.end = {2026, 12, 15, 10, 0, 0};
            missed.reminder = true;
            // 3 * 24 * 60 = 4320 minutes before 2026-12-15 09:00 is 2026-12-12 09:00.
            missed.reminderMinutes = 3 * 24 * 60; // due on the 12th, before this start
            before.add(missed);
        }
        // The stored mark 2026-12-12 00:00 lies before that 09:00 reminder time, so the reminder
        // counts as not yet shown and appears at this start.
        testing::FreshHome::settings().setValue(QStringLiteral("Schedule/RemindersShownUpTo"),
                                                QStringLiteral("2026-12-12 00:00"));
        Harness h;
        h.form->formCreate();
        QVERIFY2(h.messages.errors.isEmpty(), qPrintable(h.messages.errors.join('|')));
        ReminderWindow* window = h.reminders()->window();
        QVERIFY(window && window->isVisible());
        // Exactly one entry, the Dentist reminder, with the alarm running and the schedule page
        // still unbuilt.
        QCOMPARE(window->list()->count(), 1);
        QVERIFY(h.reminders()->alarm()->isStarted());
        QVERIFY(!h.form->isPageBuilt(QStringLiteral("SchedulerGroupBox")));

        // Opening the chosen reminder must build and show the schedule page on the 15th and raise
        // the appointment dialog.
        window->openChosen();
        QCOMPARE(h.form->visiblePage(), QStringLiteral("SchedulerGroupBox"));
        QCOMPARE(h.schedulePage()->date(), QDate(2026, 12, 15));
        auto* dialog = h.form->findChild<QDialog*>(QStringLiteral("AppointmentDialog"));
        QVERIFY(dialog && dialog->isVisible());
        // The dialog is rejected so the test ends without leaving it open.
        dialog->reject();
    }

    // Files not in their program's own form (bare line feeds) show what a save rewrites: the
    // files of a page never built stay exactly as they were.
    void savingLeavesTheFilesOfPagesNeverBuiltAsTheyAre_data() {
        // file and bytes set the data on disk before the start, page names the page that owns the
        // file, shown says whether it is shown before the save, and saved is what the file must
        // hold afterwards.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QByteArray>("saved");
        // Bare line feeds, so any rewrite is visible as CRLF in the saved bytes.
        const QByteArray trivia("Buy stamps\nCall the plumber\n");
        const QByteArray diary("Dear diary\nA quiet day");
        QTest::newRow("trivia never shown")
            << "dat/todo.lst" << trivia << "ListTodoGroupBox" << false << trivia;
        QTest::newRow("trivia shown") << "dat/todo.lst" << trivia << "ListTodoGroupBox" << true
                                      << QByteArray("Buy stamps\r\nCall the plumber\r\n");
        QTest::newRow("diary never shown")
            << todaysDiaryFile << diary << "ListAnuGroupBox" << false << diary;
        QTest::newRow("diary shown") << todaysDiaryFile << diary << "ListAnuGroupBox" << true
                                     << QByteArray("Dear diary\r\nA quiet day");
    }
    void savingLeavesTheFilesOfPagesNeverBuiltAsTheyAre() {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, page);
        QFETCH(bool, shown);
        QFETCH(QByteArray, saved);
        // Overwrites the CRLF file init wrote, before the harness loads it.
        QVERIFY(testing::writeFile(file, bytes));
        Harness h;
        h.form->formCreate();
        // showPage builds the page directly, without a nav click.
        if (shown)
            h.form->showPage(page);
        h.form->findChild<QAction*>(QStringLiteral("muSave"))->trigger();
        QVERIFY2(h.messages.errors.isEmpty(), qPrintable(h.messages.errors.join('|')));
        // The save itself must not build the page: it stays built only if it was shown.
        QCOMPARE(h.form->isPageBuilt(page), shown);
        QCOMPARE(testing::readFile(file), saved);
        // Neither does the end of the program build or write them.
        h.form->findChild<QAction*>(QStringLiteral("muExit"))->trigger();
        // muExit must close the form, and the checks after it show the exit neither builds the
        // page nor rewrites its file.
        QVERIFY(h.form->isClosed());
        QCOMPARE(h.form->isPageBuilt(page), shown);
        QCOMPARE(testing::readFile(file), saved);
    }
};

// QTEST_MAIN makes the application and runs each private slot in turn, calling init before and
// cleanup after each test function.
QTEST_MAIN(MainFormPagesTest)
#include "main_form_pages_test.moc"
