// SPDX-License-Identifier: GPL-3.0-or-later
#include "places_page_harness.h"

using namespace kelvaro;
using Harness = testing::PlacesPageHarness;
using testing::placeXml;
using testing::texts;

// The places page's two lists: a place dragged from the places onto the name or into the
// included places, and Delete in whichever list had the focus last.
class PlacesPageListsTest final : public QObject {
    Q_OBJECT

private slots:
    // Row 2 is Home and row 3 is Park; a left-button drag must start nothing, and a right-button
    // drag only once the move is past the start-drag distance.
    void rightButtonDragStartsPastTheThreshold() {
        Harness h;
        QStringList started;
        // Replaces the real drag with a recorder, so no drag loop runs and each started drag
        // leaves the row it carried.
        h.page->setDragRunner([&](QMimeData* data) {
            started << QString::fromLatin1(data->data(PlacesPage::rowMimeType));
        });
        QWidget* viewport = h.placesView()->viewport();
        const QPoint start = h.rowCentre(2);
        const int threshold = QApplication::startDragDistance();
        // Events are sent straight to the viewport with the held buttons given explicitly, so the
        // page sees them at once and with the right button still down.
        auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button,
                        Qt::MouseButtons held) {
            QMouseEvent event(type, at, viewport->mapToGlobal(at), button, held, {});
            QApplication::sendEvent(viewport, &event);
        };

        send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, start + QPoint(threshold + 5, 0), Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, start, Qt::LeftButton, {});
        QVERIFY2(started.isEmpty(), "the left button starts no drag");

        // The left press and release on row 2 selected Home and showed it.
        QCOMPARE(h.placeName()->text(), QStringLiteral("Home"));

        const QPoint other = h.rowCentre(3);
        send(QEvent::MouseButtonPress, other, Qt::RightButton, Qt::RightButton);
        // One pixel short of the distance starts nothing; one pixel past it starts the drag from
        // row 3 at the next move.
        send(QEvent::MouseMove, other + QPoint(threshold - 1, 0), Qt::NoButton, Qt::RightButton);
        QVERIFY(started.isEmpty());
        send(QEvent::MouseMove, other + QPoint(threshold + 1, 0), Qt::NoButton, Qt::RightButton);
        QCOMPARE(started, QStringList{"3"});
        // The right press selected row 3, but the page still shows Home.
        QCOMPARE(h.page->selectedRow(), std::optional<std::size_t>(3));
        // The right button selects the row but shows nothing.
        QCOMPARE(h.placeName()->text(), QStringLiteral("Home"));
    }

    // The row data a right-button drag carries is what both drop zones take.
    void draggedRowIsTakenByTheNameAndTheIncludedList_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("dropped on the name") << QStringLiteral("PlaceName");
        QTest::newRow("dropped on the included places") << QStringLiteral("IncludePlaceListView");
    }
    void draggedRowIsTakenByTheNameAndTheIncludedList() {
        QFETCH(QString, target);
        Harness h;
        h.clickRow(0);
        std::unique_ptr<QMimeData> dragged;
        h.page->setDragRunner([&](QMimeData* data) {
            // Keeps its own copy of every format, so the drops below do not rely on the object the
            // page passed to the runner.
            dragged = std::make_unique<QMimeData>();
            for (const QString& format : data->formats())
                dragged->setData(format, data->data(format));
        });
        QWidget* viewport = h.placesView()->viewport();
        const QPoint start = h.rowCentre(3);
        QTest::mousePress(viewport, Qt::RightButton, {}, start);
        QMouseEvent move(QEvent::MouseMove,
                         start + QPoint(QApplication::startDragDistance() + 1, 0),
                         viewport->mapToGlobal(start), Qt::NoButton, Qt::RightButton, {});
        QApplication::sendEvent(viewport, &move);
        QTest::mouseRelease(viewport, Qt::RightButton, {}, start);
        QVERIFY(dragged);

        if (target == QStringLiteral("PlaceName")) {
            QVERIFY(Harness::dragTo(h.placeName(), dragged.get(), true));
            // A drop on the name shows the dragged place, Park, and leaves the page unmodified,
            // since nothing was edited.
            QCOMPARE(h.placeName()->text(), QStringLiteral("Park"));
            QVERIFY(!h.modified());
        } else {
            QVERIFY(Harness::dragTo(h.includedView()->viewport(), dragged.get(), true));
            // A drop on the included list appends Park after Shop's existing Market and marks Shop
            // as modified.
            QCOMPARE(texts(h.includedView()), (QStringList{"Market", "Park"}));
            QCOMPARE(h.placeName()->text(), QStringLiteral("Shop"));
            QVERIFY(h.modified());
        }
    }

    void dropOnTheIncludedListAddsThePlaceOnce() {
        Harness h;
        // Market has no included places, so its list starts empty.
        h.clickRow(1);
        // selectRow changes the selection but not what is shown, so the page still edits Market.
        h.selectRow(0);
        QWidget* target = h.includedView()->viewport();
        QVERIFY(!Harness::dragTo(target, Harness::textData().get(), false));
        QVERIFY(Harness::dragTo(target, Harness::rowData(0).get(), true));
        // The same row dropped a second time is accepted but not added again.
        QVERIFY(Harness::dragTo(target, Harness::rowData(0).get(), true));
        QCOMPARE(texts(h.includedView()), QStringList{"Shop"});
        QVERIFY(h.modified());
        h.selectRow(1);
        QVERIFY(Harness::dragTo(target, Harness::rowData(1).get(), true));
        QCOMPARE(texts(h.includedView()), (QStringList{"Shop", "Market"}));
    }

    void dropOnTheNameShowsTheSelectedPlace() {
        Harness h;
        h.clickRow(0);
        h.selectRow(3);
        QVERIFY(!Harness::dragTo(h.placeName(), Harness::textData().get(), false));
        QCOMPARE(h.placeName()->text(), QStringLiteral("Shop"));
        QVERIFY(Harness::dragTo(h.placeName(), Harness::rowData(3).get(), true));
        QCOMPARE(h.placeName()->text(), QStringLiteral("Park"));
        QVERIFY(!h.modified());
    }

    void deleteFollowsTheListThatHadTheFocusLast() {
        Harness h;
        h.clickRow(2);
        h.includedView()->setFocus();
        // Lets the focus change arrive before the click, since Delete acts on the list that had
        // the focus last.
        QApplication::processEvents();
        h.includedView()->setCurrentRow(1);
        h.child<QPushButton>("PlaceDelBtn")->click();
        // Home's entries were Shop, Market, Shop; removing row 1 leaves the two Shops, and no
        // place row is deleted.
        QCOMPARE(texts(h.includedView()), (QStringList{"Shop", "Shop"}));
        QCOMPARE(h.rowCount(), 4);
        QVERIFY(h.modified());

        h.placesView()->setFocus();
        QApplication::processEvents();
        h.selectRow(1);
        h.child<QPushButton>("PlaceDelBtn")->click();
        QVERIFY(h.messages.errors.isEmpty());
        QCOMPARE(h.rowCount(), 3);
        // Home's edit (one entry fewer) was stored before the list was rebuilt, which put
        // Home last in the document and so in the list.
        QCOMPARE(h.cell(1, 0), QStringLiteral("Park"));
        QCOMPARE(h.cell(2, 0), QStringLiteral("Home"));
        QCOMPARE(h.includedOf("Home"), (QStringList{"Shop", "Shop"}));
        // After the deletion no row is selected.
        QVERIFY(h.placesView()->selectionModel()->selectedRows().isEmpty());
    }

    void lastPlaceCannotBeDeleted() {
        // A single place that includes itself.
        Harness h(placeXml("Only", 9, {"Only"}));
        h.clickRow(0);
        h.includedView()->setFocus();
        QApplication::processEvents();
        h.includedView()->setCurrentRow(0);
        h.child<QPushButton>("PlaceDelBtn")->click();
        // Even with the included list focused, the click only reports this message and leaves both
        // lists as they were.
        QCOMPARE(h.messages.errors, QStringList{"There must be at least one place."});
        QCOMPARE(h.includedView()->count(), 1);
        QCOMPARE(h.rowCount(), 1);
    }
};

QTEST_MAIN(PlacesPageListsTest)
#include "places_page_lists_test.moc"
