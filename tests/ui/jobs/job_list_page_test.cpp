// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/jobs/job_list.h"
#include "jobs_page_fixture.h"
#include "lists/painted_rows.h"
#include "ui/jobs/job_list_model.h"
#include "ui/jobs/job_list_page.h"
#include "ui/jobs/job_list_view.h"
#include "ui/jobs/job_tree_page.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace kelvaro;
using testing::job;
using testing::place;

namespace {

// Ranked: Tax (1.3, 1.2), Mail (0.8, 0.2), Lamp (0.8, 0.9); equal ranks keep tree order.
const QByteArray rankedJobs =
    job("Lamp", "importance=\"0.8\" difficulty=\"0.9\" place=\"Market\" comments=\"white\"") +
    job("Tax", "importance=\"1.3\" difficulty=\"1.2\"") +
    job("Mail", "importance=\"0.8\" difficulty=\"0.2\" place=\"Home\"");

// Both pages work on one workspace: two places and, by default, the three ranked jobs, so a tick
// on the list page lands in the same tree the tree page shows.
struct Harness : testing::JobsWorkspace {
    std::unique_ptr<JobTreePage> tree;
    std::unique_ptr<JobListPage> page;
    // Every rebuild and tick the page makes is checked against Qt's rules for models.
    std::unique_ptr<QAbstractItemModelTester> modelTester;

    // The tree is loaded before the first rebuild so the list has jobs to rank. The model tester
    // is attached to the view's model first, so that rebuild is checked too.
    explicit Harness(const QByteArray& jobs = rankedJobs)
        : JobsWorkspace(jobs, place("Home", 0, 24) + place("Market", 9, 18)) {
        tree = std::make_unique<JobTreePage>(*workspace, messages, clock);
        page = std::make_unique<JobListPage>(*workspace, messages);
        modelTester = std::make_unique<QAbstractItemModelTester>(
            view()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The list page reloads the tree through this callback. The Refresh tests below depend on
        // it: after a commit, the rows come from the reloaded tree.
        page->setJobTreeLoader([this] { tree->loadJobTree(); });
        page->resize(737, 579);
        tree->loadJobTree();
        page->rebuildJobList();
        page->show();
    }

    JobListView* view() { return page->tasksListView(); }
    // The display text of one cell, read through the view's model as the user sees it.
    QString cell(int row, int column) {
        return view()->model()->index(row, column).data().toString();
    }
    // Column 0 of every row, in the view's order. This is the ranked sequence of captions.
    QStringList captions() {
        QStringList result;
        for (int row = 0; row < view()->model()->rowCount(); ++row)
            result << cell(row, 0);
        return result;
    }
    // A click on the row's check box, where the view's style draws it.
    void clickBox(int row) {
        // 10 px in from the row's left edge and at its vertical middle, so the click hits the
        // check box and not the caption.
        const QRect rect = view()->visualRect(view()->model()->index(row, 0));
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {},
                          QPoint(rect.left() + 10, rect.center().y()));
    }
    // The raw done attribute of the job in the tree. It is empty when the attribute was never
    // written, which lets a test tell untouched jobs apart from ones set to False.
    QString doneOf(const char* caption) {
        return QString::fromStdString(node(caption)->job().done());
    }
};

} // namespace

// The Jobs page: the ranked list with its ticks, and Refresh.
class JobListPageTest final : public QObject {
    Q_OBJECT

private slots:
    void theListShowsTheRankedJobsInThreeColumns() {
        Harness h;
        QCOMPARE(h.page->objectName(), QStringLiteral("ListTasksGroupBox"));
        QCOMPARE(h.page->title(), QStringLiteral("Jobs"));
        QCOMPARE(h.view()->objectName(), QStringLiteral("TasksListView"));
        // Tax ranks first by importance. Mail comes before Lamp even though Lamp is earlier in the
        // tree, so equal importance alone does not make their ranks equal.
        QCOMPARE(h.captions(), (QStringList{QStringLiteral("Tax"), QStringLiteral("Mail"),
                                            QStringLiteral("Lamp")}));
        QAbstractItemModel* model = h.view()->model();
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Job List"));
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Places"));
        QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Add-ons"));
        QCOMPARE(h.view()->columnWidth(0), 188);
        QCOMPARE(h.view()->columnWidth(1), 106);
        // Row 2 is Lamp, whose place is Market.
        QCOMPARE(h.cell(2, 1), QStringLiteral("Market"));
        // The job's notes, then its place's note.
        QCOMPARE(h.cell(2, 2), QStringLiteral("white(near Market)"));
        // Tax has no comments and no place, so its add-ons cell is empty and not a bare place
        // note.
        QCOMPARE(h.cell(0, 2), QString());
        const QList<QPair<const char*, const char*>> buttons{
            {"SwitchToJobsViewBtn", "Switch to Settings"},
            {"CleanUpTasksBtn", "Refresh"},
            {"TasksToDeskBtn", "Update To Desktop"}};
        // Each button is looked up by its object name, then its caption is checked.
        for (const auto& [name, text] : buttons)
            QCOMPARE(h.page->findChild<QPushButton*>(QLatin1String(name))->text(),
                     QString::fromLatin1(text));
    }

    void aTickStoresDoneAndNothingElse_data() {
        QTest::addColumn<bool>("byKeyboard");
        QTest::newRow("by a click on the box") << false;
        QTest::newRow("by the space key") << true;
    }
    // Each data row runs the whole test once, by mouse or by keyboard.
    void aTickStoresDoneAndNothingElse() {
        QFETCH(bool, byKeyboard);
        Harness h;
        // A tick must change one cell in place. A reset or a row move would show up in these
        // spies.
        QSignalSpy resets(h.view()->model(), &QAbstractItemModel::modelAboutToBeReset);
        QSignalSpy moves(h.view()->model(), &QAbstractItemModel::rowsAboutToBeMoved);
        auto tick = [&](int row) {
            if (byKeyboard) {
                // The current cell may be any column; the box is ticked all the same.
                h.view()->setCurrentIndex(h.view()->model()->index(row, 2));
                QTest::keyClick(h.view(), Qt::Key_Space);
            } else {
                h.clickBox(row);
            }
        };
        // Row 1 is Mail.
        tick(1);
        QCOMPARE(h.doneOf("Mail"), QStringLiteral("True"));
        QCOMPARE(h.view()->model()->index(1, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(),
                 Qt::Checked);
        // Tax was never ticked, so it has no done attribute at all, not even False.
        QCOMPARE(h.doneOf("Tax"), QString()); // untouched: never written
        // A tick does not re-rank, so the order stays as loaded.
        QCOMPARE(h.captions(), (QStringList{QStringLiteral("Tax"), QStringLiteral("Mail"),
                                            QStringLiteral("Lamp")}));
        // Ticks live only in the tree; nothing reaches the done log until Refresh.
        QCOMPARE(h.read(QStringLiteral("dat/done.lst")), QByteArray());

        // A second tick writes False rather than removing the attribute.
        tick(1);
        QCOMPARE(h.doneOf("Mail"), QStringLiteral("False"));
        QCOMPARE(resets.count(), 0);
        QCOMPARE(moves.count(), 0);
        QVERIFY(h.messages.errors.isEmpty());
    }

    void rowsAreStripedAndTickedRowsStruckThrough() {
        Harness h;
        // The window must be exposed before the striping check can look at painted rows.
        QVERIFY(QTest::qWaitForWindowExposed(h.page.get()));
        for (int column = 0; column < 3; ++column) {
            const QString fault = testing::stripingFault(h.view(), column, 3);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }
        // Ticking row 0 must strike through every column of that row and of no other row.
        h.clickBox(0);
        QAbstractItemModel* model = h.view()->model();
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                QCOMPARE(model->index(row, column).data(Qt::FontRole).value<QFont>().strikeOut(),
                         row == 0);
    }

    void refreshCommitsTickedJobsAndListsTheNextInSequence() {
        // Tidy runs its sub-jobs in sequence, so only its first unfinished one, Sort, is listed
        // beside Walk. Tidy itself is not listed.
        Harness h(job("Tidy", "parallel=\"False\"", job("Sort") + job("Bin")) + job("Walk"));
        QCOMPARE(h.captions(), (QStringList{QStringLiteral("Sort"), QStringLiteral("Walk")}));
        // The tick alone leaves the list as it was; only Refresh moves the sequence on.
        h.clickBox(0);
        QCOMPARE(h.captions(), (QStringList{QStringLiteral("Sort"), QStringLiteral("Walk")}));
        // Refresh appends the ticked job to the done log with the fixture clock's time and reloads
        // the tree, so Bin becomes the next job listed.
        h.page->findChild<QPushButton*>(QStringLiteral("CleanUpTasksBtn"))->click();
        QVERIFY(h.messages.errors.isEmpty());
        QCOMPARE(h.captions(), (QStringList{QStringLiteral("Bin"), QStringLiteral("Walk")}));
        QCOMPARE(h.read(QStringLiteral("dat/done.lst")),
                 QByteArray("@2024-03-05/09:30:00/Sort\r\n"));
        // A second Refresh with nothing ticked appends nothing.
        h.page->findChild<QPushButton*>(QStringLiteral("CleanUpTasksBtn"))->click();
        QCOMPARE(h.read(QStringLiteral("dat/done.lst")),
                 QByteArray("@2024-03-05/09:30:00/Sort\r\n"));
    }

    void aFailedCommitStillLeavesRowsThatTakeTicks() {
        Harness h;
        h.clickBox(0);
        // With the log gone, the append fails, and the error message names the full path.
        QFile::remove(h.dir.filePath(QStringLiteral("dat/done.lst")));
        h.page->findChild<QPushButton*>(QStringLiteral("CleanUpTasksBtn"))->click();
        QCOMPARE(h.messages.errors,
                 QStringList{QStringLiteral("Cannot append to file \"%1\". File not found.")
                                 .arg(h.dir.filePath(QStringLiteral("dat/done.lst")))});
        // The rows stand for the reloaded tree, which left the finished job out; they still
        // take ticks.
        QCOMPARE(h.captions(), (QStringList{QStringLiteral("Mail"), QStringLiteral("Lamp")}));
        // The new row 0 is Mail. A tick on it still reaches the reloaded tree's job.
        h.clickBox(0);
        QCOMPARE(h.doneOf("Mail"), QStringLiteral("True"));
    }
};

QTEST_MAIN(JobListPageTest)
#include "job_list_page_test.moc"
