// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/places/places_editor.h"
#include "jobs_page_fixture.h"
#include "support/main_form_harness.h"
#include "ui/jobs/job_list_page.h"
#include "ui/jobs/job_list_view.h"
#include "ui/jobs/job_tree_model.h"
#include "ui/jobs/job_tree_page.h"
#include "ui/jobs/job_tree_view.h"
#include "ui/jobs/opening_hours_watch.h"
#include "ui/shell/nav_bar.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace kelvaro;
using testing::job;
using testing::place;

namespace {

struct Harness : testing::MainFormHarness {
    Harness() : MainFormHarness({2024, 3, 5, 9, 30, 0}) {}

    // Reads the display text of column 0 for each row of the job list, top to bottom, so whole
    // lists can be compared in one step.
    QStringList rows() {
        QAbstractItemModel* model = jobListPage()->tasksListView()->model();
        QStringList result;
        for (int row = 0; row < model->rowCount(); ++row)
            result << model->index(row, 0).data().toString();
        return result;
    }
    // Stands for the user pressing Refresh: it clicks the button by its object name, which is how
    // the list page commits ticked jobs.
    void refresh() {
        jobListPage()->findChild<QPushButton*>(QStringLiteral("CleanUpTasksBtn"))->click();
    }
};

} // namespace

// The jobs inside the main window: loaded and listed at start-up, committed by Refresh,
// written by every save, and filtered by the opening hours as the clock goes on.
class JobsMainFormTest final : public QObject {
    Q_OBJECT

private:
    // Built in init and released in cleanup, so every test function starts from a home of its own
    // rather than one left by the test before.
    std::unique_ptr<testing::FreshHome> home_;

private slots:
    // Writes the data each test starts from: an empty day log and done log, Home open all day,
    // Market open 9 to 18, and the current place set to Market.
    void init() {
        home_ = std::make_unique<testing::FreshHome>(testing::FreshHome::Start::Again);
        QVERIFY(home_->isReady());
        QSettings settings = testing::FreshHome::settings();
        settings.setValue(QStringLiteral("General/curPlace"), QStringLiteral("Market"));
        QVERIFY(testing::writeFile(QStringLiteral("dat/AnuDate.lst"), ""));
        QVERIFY(testing::writeFile(QStringLiteral("dat/done.lst"), ""));
        QVERIFY(
            testing::writeFile(QStringLiteral("dat/PLACES.xml"),
                               testing::placesFile(place("Home", 0, 24) + place("Market", 9, 18))));
        // The tests expect the start-up list Taxes, Dig, Apples, which follows the importances
        // 1.3, 0.9 and 0.5 in descending order. Plant never shows while Dig waits ahead of it in
        // the non-parallel Garden.
        QVERIFY(testing::writeFile(
            QStringLiteral("dat/JOBS.xml"),
            testing::jobsFile(
                job("Apples", "importance=\"0.5\" place=\"Market\"") +
                job("Taxes", "importance=\"1.3\" place=\"Home\"") +
                job("Garden", "parallel=\"False\" importance=\"1\"",
                    job("Dig", "importance=\"0.9\" place=\"Home\"") + job("Plant")))));
    }

    void cleanup() { home_.reset(); }

    // Asking the harness for each page and then looking it up by object name must give the same
    // object, so each page is registered in its place exactly once.
    void thePagesAreBuiltInTheirPlaces() {
        Harness h;
        // Each page is built when asked for (the tree page only then) in its place.
        JobTreePage* tree = h.jobTreePage();
        JobListPage* list = h.jobListPage();
        QCOMPARE(h.form->page(QStringLiteral("EditTasksGroupBox")), tree);
        QCOMPARE(h.form->page(QStringLiteral("ListTasksGroupBox")), list);
        // The current place moved onto the list page with it.
        QVERIFY(h.jobListPage()->findChild<QComboBox*>(QStringLiteral("TaskPlaceCombo")));
    }

    // One Refresh must log a ticked job exactly once, and a later save must neither bring the job
    // back nor log it again.
    void startUpListsRefreshCommitsOnceSaveWrites() {
        Harness h;
        h.form->formCreate();
        QVERIFY2(h.messages.errors.isEmpty(), qPrintable(h.messages.errors.join(QLatin1Char('|'))));
        // After start-up the list page is the one shown, not the tree page.
        QCOMPARE(h.form->visiblePage(), QStringLiteral("ListTasksGroupBox"));
        QCOMPARE(h.rows(), (QStringList{QStringLiteral("Taxes"), QStringLiteral("Dig"),
                                        QStringLiteral("Apples")}));

        QAbstractItemModel* model = h.jobListPage()->tasksListView()->model();
        // Ticks row 0, which is Taxes, the way a click on its check box would.
        QVERIFY(model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole));
        h.refresh();
        // The second Refresh checks that nothing is committed twice. done.lst must still hold a
        // single line.
        h.refresh();
        QVERIFY2(h.messages.errors.isEmpty(), qPrintable(h.messages.errors.join(QLatin1Char('|'))));
        // Each logged line is "@", the fixed clock's time stamp, "/", then the job name, ended by
        // CRLF.
        QCOMPARE(testing::readFile(QStringLiteral("dat/done.lst")),
                 QByteArray("@2024-03-05/09:30:00/Taxes\r\n"));
        QCOMPARE(h.rows(), (QStringList{QStringLiteral("Dig"), QStringLiteral("Apples")}));

        // A job added on the tree page reaches the file with the next save.
        QTest::keyClicks(
            h.jobTreePage()->findChild<QLineEdit*>(QStringLiteral("TaskNameEdit")),
            QStringLiteral("Bake"));
        h.jobTreePage()->tasksAddBtnClick();
        h.form->muSaveClick();
        QVERIFY2(h.messages.errors.isEmpty(), qPrintable(h.messages.errors.join(QLatin1Char('|'))));
        const QByteArray written = testing::readFile(QStringLiteral("dat/JOBS.xml"));
        // Taxes was removed from the tree by the Refresh, so the save leaves it out of the file.
        // Plant, which was never listed, must still be kept.
        QVERIFY(!written.contains("Taxes"));
        QVERIFY(written.contains("name=\"Bake\""));
        QVERIFY(written.contains("name=\"Plant\""));
        // Saving writes only the jobs file. The done log keeps the one line Refresh wrote.
        QCOMPARE(testing::readFile(QStringLiteral("dat/done.lst")),
                 QByteArray("@2024-03-05/09:30:00/Taxes\r\n"));
    }

    // Moving to the tree page, back by its own button, and then by the nav bar must keep the
    // current place and leave the listed rows unchanged.
    void theNavigationRefillsThePlaceChoicesWithoutRebuilding() {
        Harness h;
        h.form->formCreate();
        const QStringList before = h.rows();
        // The SettingJobs nav item shows the tree page in place of the list page.
        h.navBar()->itemClicked(QStringLiteral("SettingJobs"));
        QCOMPARE(h.form->visiblePage(), QStringLiteral("EditTasksGroupBox"));
        h.jobTreePage()
            ->findChild<QPushButton*>(QStringLiteral("SwitchToTasksViewBtn"))
            ->click();
        QCOMPARE(h.form->visiblePage(), QStringLiteral("ListTasksGroupBox"));
        h.navBar()->itemClicked(QStringLiteral("Tasks"));
        auto* combo =
            h.jobListPage()->findChild<QComboBox*>(QStringLiteral("TaskPlaceCombo"));
        QCOMPARE(combo->currentText(), QStringLiteral("Market"));
        QCOMPARE(h.rows(), before);
    }

    // Places added or deleted in Setting Places reach the selector when the Jobs page is
    // shown; a deleted place can no longer be chosen nor saved as the current place.
    void thePlaceChoicesFollowTheSettingPlacesPage() {
        Harness h;
        h.form->formCreate();
        auto* combo =
            h.jobListPage()->findChild<QComboBox*>(QStringLiteral("TaskPlaceCombo"));
        QCOMPARE(combo->currentText(), QStringLiteral("Market"));
        // The places editor is reached through the workspace, as the Setting Places page would
        // reach it, without opening that page.
        PlacesEditor& editor = h.workspace.placesEditor();
        editor.setName("Garage");
        editor.storeEditedPlace();
        // Only showing the Jobs page refills the selector, so the combo is read after this click.
        h.navBar()->itemClicked(QStringLiteral("Tasks"));
        QStringList shown;
        for (int i = 0; i < combo->count(); ++i)
            shown << combo->itemText(i);
        // Existing places keep their order and the new one is appended.
        QCOMPARE(shown, (QStringList{"Home", "Market", "Garage"}));
        QCOMPARE(combo->currentText(), QStringLiteral("Market"));

        editor.setDeleteTarget(PlacesEditor::DeleteTarget::PlacesList);
        // Removing the selected place must move the combo off it, because it can no longer be
        // chosen.
        editor.deleteSelected(1, std::nullopt); // Market, the current place
        h.navBar()->itemClicked(QStringLiteral("Tasks"));
        shown.clear();
        for (int i = 0; i < combo->count(); ++i)
            shown << combo->itemText(i);
        QCOMPARE(shown, (QStringList{"Home", "Garage"}));
        QVERIFY(combo->currentText() != QStringLiteral("Market"));
        // Saving through the menu action stores whatever place the combo now holds, so the
        // settings must no longer name Market.
        h.form->findChild<QAction*>(QStringLiteral("muSave"))->trigger();
        QVERIFY(
            testing::FreshHome::settings().value(QStringLiteral("General/curPlace")).toString() !=
            QStringLiteral("Market"));
    }

    // An edit typed into the editors of a job shown on the Job Tree page reaches the file
    // whichever way the user goes on, and the job list shows it.
    void aTypedEditOfAJobReachesTheFile_data() {
        // Each row names a way of leaving the edited job: go to the list first and then save, save
        // straight away, or exit.
        QTest::addColumn<QString>("way");
        QTest::newRow("the job list, then Save") << QStringLiteral("page");
        QTest::newRow("Save with the page shown") << QStringLiteral("save");
        QTest::newRow("Exit with the page shown") << QStringLiteral("exit");
    }
    void aTypedEditOfAJobReachesTheFile() {
        QFETCH(QString, way);
        Harness h;
        h.form->formCreate();
        // The form must be shown so the tree view has real geometry for the mouse click below.
        h.form->show();
        h.navBar()->itemClicked(QStringLiteral("SettingJobs"));
        JobTreePage* page = h.jobTreePage();
        QVERIFY(page->isVisible());
        JobTreeView* tree = page->tasksEditView();
        // Row 0 at the top level is Apples, the first job in the file written by init.
        const QModelIndex apples = page->model()->index(0, 0);
        QCOMPARE(apples.data().toString(), QStringLiteral("Apples"));
        // Clicks a few pixels inside the item's rectangle rather than on its corner, so the
        // selection changes as it would for a user and the page fills its editors.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualRect(apples).topLeft() + QPoint(24, 4));
        auto* name = page->findChild<QLineEdit*>(QStringLiteral("TaskNameEdit"));
        QCOMPARE(name->text(), QStringLiteral("Apples"));
        // The line edit's cursor sits at the end of the text, so the typed words are appended,
        // giving "Apples and pears".
        QTest::keyClicks(name, QStringLiteral(" and pears"));
        // Clears the messages so that only errors raised by the chosen way fail the test.
        h.messages.clear();

        if (way == QLatin1String("page")) {
            h.navBar()->itemClicked(QStringLiteral("Tasks"));
            // Showing the list must already carry the typed name, before any save.
            QVERIFY(h.rows().contains(QStringLiteral("Apples and pears")));
        }
        if (way == QLatin1String("exit"))
            h.form->findChild<QAction*>(QStringLiteral("muExit"))->trigger();
        else
            h.form->findChild<QAction*>(QStringLiteral("muSave"))->trigger();
        QVERIFY2(h.messages.errors.isEmpty(), qPrintable(h.messages.errors.join(QLatin1Char('|'))));
        const QByteArray written = testing::readFile(QStringLiteral("dat/JOBS.xml"));
        QVERIFY2(written.contains("name=\"Apples and pears\""), written.constData());
        // No Refresh ran, so Taxes must survive the save.
        QVERIFY(written.contains("name=\"Taxes\""));
    }

    void theFilteredListFollowsTheOpeningHours() {
        // Turns the place filter on before the harness is built, so it applies from start-up.
        testing::FreshHome::settings().setValue(QStringLiteral("General/TasksUsePlace"),
                                                QStringLiteral("1"));
        Harness h;
        h.form->formCreate();
        QVERIFY2(h.messages.errors.isEmpty(), qPrintable(h.messages.errors.join(QLatin1Char('|'))));
        // With Market as the current place, the jobs placed at Home are filtered out.
        QCOMPARE(h.rows(), QStringList{QStringLiteral("Apples")});

        OpeningHoursWatch* watch = h.openingHoursWatch();
        QVERIFY(watch->timer()->isActive());
        QVERIFY(watch->timer()->isSingleShot());
        // At 9:30, inside Market's 9 to 18 hours, the next boundary is the closing at 18:00 on the
        // same day.
        const std::optional<LocalDateTime> closing = watch->armedFor();
        QVERIFY(closing.has_value());
        QCOMPARE(closing->day, 5);
        QCOMPARE(closing->hour, 18);
        // The timer waits exactly until that boundary. From 9:30 to 18:00 is 8.5 hours, which is
        // 30,600,000 ms.
        QCOMPARE(watch->timer()->interval(),
                 int(OpeningHoursWatch::millisecondsBetween(h.clock.now(), *closing)));

        // Just before the boundary nothing changes; at it the market's job goes.
        h.clock.set({2024, 3, 5, 17, 59, 0});
        // One minute early the handler must leave the list as it is.
        watch->openingChangeTimerTimer();
        QCOMPARE(h.rows(), QStringList{QStringLiteral("Apples")});
        h.clock.set(*closing);
        watch->openingChangeTimerTimer();
        QCOMPARE(h.rows(), QStringList());
        // Once the boundary has passed, the watch arms itself for a later boundary.
        QVERIFY(watch->armedFor() > closing);

        // A clock that jumps past the next opening is caught up at the next check.
        h.clock.set({2024, 3, 6, 10, 0, 0});
        // The next day at 10:00 is past Market's 9:00 opening, so checkClock must bring Apples
        // back without the timer firing.
        watch->checkClock();
        QCOMPARE(h.rows(), QStringList{QStringLiteral("Apples")});

        // Without the place filter there is nothing to wait for.
        h.jobListPage()->findChild<QCheckBox*>(QStringLiteral("UsePlaceCB"))->click();
        QVERIFY(!watch->timer()->isActive());
        QCOMPARE(h.rows().size(), 3);
    }
};

QTEST_MAIN(JobsMainFormTest)
#include "jobs_main_form_test.moc"
