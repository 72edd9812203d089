// SPDX-License-Identifier: GPL-3.0-or-later
#include "places_page_harness.h"

using namespace kelvaro;
using Harness = testing::PlacesPageHarness;
using testing::placeXml;
using testing::texts;

// Edits of a place on the places page: marked as such, and never dropped without a word
// whichever way the place is left.
class PlacesPageEditsTest final : public QObject {
    Q_OBJECT

private slots:
    void editsSetTheModifiedFlag_data() {
        QTest::addColumn<QString>("control");
        QTest::newRow("typing a name") << QStringLiteral("PlaceName");
        QTest::newRow("typing a note") << QStringLiteral("PlaceComment");
        QTest::newRow("stepping a minute field") << QStringLiteral("SpinEdit14");
    }
    void editsSetTheModifiedFlag() {
        QFETCH(QString, control);
        Harness h;
        h.clickRow(0);
        QVERIFY(!h.modified());
        QWidget* widget = h.child<QWidget>(qPrintable(control));
        if (auto* spin = qobject_cast<QSpinBox*>(widget))
            spin->stepUp();
        else
            QTest::keyClicks(widget, QStringLiteral("x"));
        QVERIFY(h.modified());
    }

    void renamedPlaceIsAddedWhenAnotherRowIsClicked() {
        Harness h;
        h.clickRow(0);
        h.placeName()->setText(QStringLiteral("Shop2"));
        h.clickRow(1);
        QCOMPARE(h.rowCount(), 5);
        QCOMPARE(h.cell(4, 0), QStringLiteral("Shop2"));
        QCOMPARE(h.cell(0, 0), QStringLiteral("Shop"));
        QCOMPARE(h.placeName()->text(), QStringLiteral("Market"));
    }

    // An hour typed into its field and a note typed into its box, the place left by each of
    // the ways out of it: both are in the document afterwards.
    void editsReachTheDocumentWhicheverWayThePlaceIsLeft_data() {
        QTest::addColumn<QString>("way");
        QTest::newRow("another place clicked") << QStringLiteral("click");
        QTest::newRow("another place chosen with the keyboard and Enter")
            << QStringLiteral("enter");
        QTest::newRow("the page left") << QStringLiteral("hide");
        QTest::newRow("another place chosen with the keyboard, then deleted")
            << QStringLiteral("delete");
    }
    void editsReachTheDocumentWhicheverWayThePlaceIsLeft() {
        QFETCH(QString, way);
        Harness h;
        h.page->activateWindow();
        h.clickRow(3);
        QSpinBox* mondayOpenHour = h.spin(1);
        mondayOpenHour->setFocus();
        mondayOpenHour->selectAll();
        QTest::keyClicks(mondayOpenHour, QStringLiteral("11"));
        auto* comment = h.child<QLineEdit>("PlaceComment");
        comment->setFocus();
        comment->selectAll();
        QTest::keyClicks(comment, QStringLiteral("closed in August"));

        if (way == QLatin1String("click")) {
            h.clickRow(1);
        } else if (way == QLatin1String("enter")) {
            h.selectRow(1);
            QTest::keyClick(h.placesView(), Qt::Key_Return);
        } else if (way == QLatin1String("hide")) {
            h.page->hide();
        } else {
            h.placesView()->setFocus();
            QApplication::processEvents();
            h.selectRow(1);
            h.child<QPushButton>("PlaceDelBtn")->click();
        }
        QVERIFY2(h.messages.errors.isEmpty(), qPrintable(h.messages.errors.join('\n')));
        QCOMPARE(h.documentMondayOpenHour("Park"), 11);
        QCOMPARE(QString::fromStdString(h.documentPlace("Park").comments()),
                 QStringLiteral("closed in August"));
        QVERIFY(!h.editor->modified());
    }

    // Edits of a place without a name cannot be stored: choosing another place says so and
    // keeps the user on them; choosing again, as the message says, lets them go.
    void namelessEditsAreKeptAndTheUserIsTold() {
        Harness h;
        h.clickRow(0);
        h.placeName()->clear();
        h.spin(1)->setValue(5);
        h.clickRow(1);
        QCOMPARE(h.messages.errors,
                 QStringList{QString::fromUtf8(PlacesEditor::unnamedEdits) + QLatin1Char('.')});
        QCOMPARE(h.placesView()->selectionModel()->selectedRows().value(0).row(), 0);
        QCOMPARE(h.placeName()->text(), QString());
        QCOMPARE(h.spin(1)->value(), 5);
        QVERIFY(h.modified());

        h.page->hide();
        QTRY_COMPARE(h.messages.errors.size(), 2);
        QCOMPARE(h.spin(1)->value(), 5); // the page left keeps them as well
        h.page->show();

        h.clickRow(1);
        QCOMPARE(h.messages.errors.size(), 2);
        QCOMPARE(h.placeName()->text(), QStringLiteral("Market"));
        QCOMPARE(h.rowCount(), 4);
        QCOMPARE(h.documentMondayOpenHour("Shop"), 9);
    }

    // A save made while an hour field still holds what was typed (a shortcut or the menu
    // leaves the focus there) stores the value the field will show, not the last value in
    // range on the way to it.
    void aSaveWhileTypingStoresTheValueTheFieldWillShow_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("stored");
        QTest::newRow("above the maximum") << QStringLiteral("30") << 23;
        QTest::newRow("within range") << QStringLiteral("17") << 17;
        QTest::newRow("emptied") << QString() << 0;
    }
    void aSaveWhileTypingStoresTheValueTheFieldWillShow() {
        QFETCH(QString, typed);
        QFETCH(int, stored);
        Harness h;
        h.page->activateWindow();
        h.clickRow(0);
        QSpinBox* spin = h.spin(1);
        spin->setFocus();
        spin->selectAll();
        QTest::keyClick(spin, Qt::Key_Delete);
        QTest::keyClicks(spin, typed);
        QCOMPARE(spin->text(), typed);
        QVERIFY(h.editor->storePendingEdits());
        QCOMPARE(h.documentMondayOpenHour("Shop"), stored);
    }

    // A save stores what the editor holds while the page is shown; a row it adds is shown.
    void aSaveStoresTheEditorAndTheListShowsIt() {
        Harness h;
        h.clickRow(0);
        h.placeName()->setText(QStringLiteral("Bakery"));
        h.spin(1)->setValue(6);
        QVERIFY(h.editor->storePendingEdits());
        QCOMPARE(h.rowCount(), 5);
        QCOMPARE(h.cell(4, 0), QStringLiteral("Bakery"));
        QVERIFY(!h.modified());
        QCOMPARE(h.documentMondayOpenHour("Bakery"), 6);
    }
};

QTEST_MAIN(PlacesPageEditsTest)
#include "places_page_edits_test.moc"
