// SPDX-License-Identifier: GPL-3.0-or-later
#include "job_tree_page_harness.h"

using namespace jobtree;

// Dragging jobs on the Job Tree page: where a drop lands, what it may not do, and the scrolling.
class JobTreeDragTest final : public QObject {
    Q_OBJECT

private slots:
    // The shape strings write each job as its caption, with its sub-jobs in parentheses, and
    // siblings separated by commas.
    void dropZonesOfARow_data() {
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("target");
        QTest::addColumn<JobDropZone>("zone");
        QTest::addColumn<QString>("shape");
        // Onto a job puts the dragged job in front of that job's existing sub-jobs.
        QTest::newRow("onto a job makes the first sub-job")
            << "Bike"
            << "Passport" << JobDropZone::Onto << "Passport(Bike,Fill in,Hand in),Lamp,Letter";
        // Dropped onto its own parent, the job moves to the head of its siblings.
        QTest::newRow("onto its own parent makes it the first sub-job")
            << "Hand in"
            << "Passport" << JobDropZone::Onto << "Passport(Hand in,Fill in),Lamp,Letter,Bike";
        QTest::newRow("in front of a top-level job lifts a sub-job to the top")
            << "Hand in"
            << "Lamp" << JobDropZone::InFront << "Passport(Fill in),Hand in,Lamp,Letter,Bike";
        QTest::newRow("in front of a sub-job takes its level")
            << "Bike"
            << "Hand in" << JobDropZone::InFront << "Passport(Fill in,Bike,Hand in),Lamp,Letter";
        // pointIn puts this point 40 px right of the caption. The drag and the drop are still
        // accepted, but the tree does not change.
        QTest::newRow("right of the caption changes nothing")
            << "Bike"
            << "Lamp" << JobDropZone::Nothing << "Passport(Fill in,Hand in),Lamp,Letter,Bike";
    }
    void dropZonesOfARow() {
        QFETCH(QString, dragged);
        QFETCH(QString, target);
        QFETCH(JobDropZone, zone);
        Harness h;
        // A move must not ask the list page to rebuild.
        QSignalSpy rebuilds(h.page.get(), &JobTreePage::jobListToRebuild);
        h.click(dragged.toUtf8().constData());
        const QPoint at = h.pointIn(target.toUtf8().constData(), zone);
        // This first confirms that the point lies in the intended zone, so a change in row layout
        // fails here and not as a wrong shape.
        QCOMPARE(h.tree()->dropZoneAt(at), zone);
        QVERIFY(h.dragOver(at));
        QVERIFY(h.drop(at));
        QTEST(h.shape(), "shape");
        // The moved job must be moved in the jobs document as well as in the model.
        QCOMPARE(h.documentShape(), h.shape());
        QCOMPARE(rebuilds.count(), 0);
        // The moved job stays selected, and its new parent is open.
        QCOMPARE(h.tree()->selectedNode(), h.node(dragged.toStdString()));
        // A top-level job has no parent, so the expansion check applies only to sub-jobs.
        if (const JobNode* parent = h.node(dragged.toStdString())->parent())
            QVERIFY(h.tree()->isExpanded(h.page->model()->indexOf(parent)));
    }

    void aJobNeverGoesIntoItsOwnSubtree_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("itself") << "Passport";
        QTest::newRow("its sub-job") << "Fill in";
        QTest::newRow("its sub-sub-job") << "Deep";
    }
    void aJobNeverGoesIntoItsOwnSubtree() {
        QFETCH(QString, target);
        // Deep is a sub-job of a sub-job, so the refusal is checked two levels down.
        Harness h(job("Passport", "", job("Fill in", "", job("Deep"))) + job("Lamp"));
        h.click("Passport");
        // Both zones must be refused twice: while dragging over, and again on drop.
        for (const JobDropZone zone : {JobDropZone::Onto, JobDropZone::InFront}) {
            const QPoint at = h.pointIn(target.toUtf8().constData(), zone);
            QVERIFY(!h.dragOver(at));
            QVERIFY(!h.drop(at));
        }
        QCOMPARE(h.shape(), QStringLiteral("Passport(Fill in(Deep)),Lamp"));
        QCOMPARE(h.documentShape(), h.shape());
    }

    // The plain-text drag and the foreign tree's drag are refused at the same point where this
    // tree's own drag is accepted, so the data decides, not the place.
    void dragsFromElsewhereAreRefused() {
        Harness h;
        h.click("Bike");
        const QPoint at = h.pointIn("Passport", JobDropZone::Onto);
        QMimeData text;
        text.setText(QStringLiteral("Bike"));
        QVERIFY(!h.dragOver(at, &text));
        // The same format from another tree (another origin) is no drag of this tree.
        JobTreeView other;
        std::unique_ptr<QMimeData> foreign(other.dragData());
        QVERIFY(!h.dragOver(at, foreign.get()));
        QVERIFY(h.dragOver(at));
    }

    // A2 is collapsed before the move. The move must carry each branch's open or closed state
    // along, and it opens B, the new parent.
    void aMoveKeepsTheBranchesOpenAndClosed() {
        Harness h(job("A", "", job("A1", "", job("A11")) + job("A2", "", job("A21"))) + job("B"));
        h.tree()->collapse(h.indexOf("A2"));
        h.click("A");
        const QPoint at = h.pointIn("B", JobDropZone::Onto);
        QVERIFY(h.drop(at));
        QCOMPARE(h.shape(), QStringLiteral("B(A(A1(A11),A2(A21)))"));
        QVERIFY(h.tree()->isExpanded(h.indexOf("B")));
        QVERIFY(h.tree()->isExpanded(h.indexOf("A")));
        QVERIFY(h.tree()->isExpanded(h.indexOf("A1")));
        QVERIFY(!h.tree()->isExpanded(h.indexOf("A2")));
    }

    void aDragStartsPastTheDragDistanceWithTheLeftButton() {
        Harness h;
        int started = 0;
        // This replaces the real drag with a counter, so the test never enters a platform drag
        // loop.
        h.tree()->setDragRunner([&](QMimeData* data) {
            ++started;
            QVERIFY(data->hasFormat(JobTreeView::nodeMimeType));
        });
        const QPoint at = h.tree()->visualRect(h.indexOf("Lamp")).topLeft() + QPoint(24, 4);
        QTest::mousePress(h.tree()->viewport(), Qt::LeftButton, {}, at);
        // A 1 px move stays inside the start distance, so no drag may start.
        QMouseEvent tiny(QEvent::MouseMove, at + QPoint(1, 0),
                         h.tree()->viewport()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(h.tree()->viewport(), &tiny);
        QCOMPARE(started, 0);
        // Two pixels past the start distance must start exactly one drag.
        const QPoint far = at + QPoint(0, QApplication::startDragDistance() + 2);
        QMouseEvent move(QEvent::MouseMove, far, h.tree()->viewport()->mapToGlobal(far),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(h.tree()->viewport(), &move);
        QCOMPARE(started, 1);
        // The press has already selected Lamp, so the drag carries the job under the cursor.
        QCOMPARE(h.tree()->selectedNode(), h.node("Lamp"));
        // Releasing the button ends the press.
        QTest::mouseRelease(h.tree()->viewport(), Qt::LeftButton, {}, far);
    }

    // Everything is collapsed first. A right-button press 10 px under the last row must expand the
    // tree again.
    void aPressBelowTheLastJobExpandsAll() {
        Harness h;
        h.tree()->collapseAll();
        const QRect last = h.tree()->visualRect(h.indexOf("Bike"));
        QTest::mouseClick(h.tree()->viewport(), Qt::RightButton, {},
                          QPoint(last.left() + 4, last.bottom() + 10));
        QVERIFY(h.tree()->isExpanded(h.indexOf("Passport")));
    }

    void dragsNearTheEdgesScrollOneLine() {
        QByteArray many;
        // Sixty top-level jobs make the tree taller than its viewport, so there is room to scroll
        // both ways.
        for (int i = 0; i < 60; ++i)
            many += job(QByteArray("Job ").append(QByteArray::number(i)).constData());
        Harness h(many);
        h.click("Job 0");
        QScrollBar* bar = h.tree()->verticalScrollBar();
        QVERIFY(bar->maximum() > 2);
        const int height = h.tree()->viewport()->height();
        // Five pixels from the bottom edge scrolls down by one step. The middle leaves the bar
        // alone, and five pixels from the top scrolls back to 0.
        h.dragOver(QPoint(30, height - 5));
        QCOMPARE(bar->value(), 1);
        h.dragOver(QPoint(30, height / 2));
        QCOMPARE(bar->value(), 1);
        h.dragOver(QPoint(30, 5));
        QCOMPARE(bar->value(), 0);
    }
};

QTEST_MAIN(JobTreeDragTest)
#include "job_tree_drag_test.moc"
