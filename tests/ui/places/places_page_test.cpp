// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/painted_rows.h"
#include "places_page_harness.h"

#include <QHeaderView>
#include <QLabel>

using namespace kelvaro;
using Harness = testing::PlacesPageHarness;
using testing::placeXml;
using testing::texts;

// The places page shows the list and the chosen place: its controls, rows and fields.
class PlacesPageTest final : public QObject {
    Q_OBJECT

private slots:
    // A default harness holds four places, with Market in row 1; this checks the page's names, the
    // table's setup, the label and button texts, the 28 time spins and that every direct child
    // fits inside the page.
    void controlsOfThePage() {
        Harness h;
        QCOMPARE(h.page->objectName(), QStringLiteral("EditPlacesGroupBox"));
        QCOMPARE(h.page->title(), QStringLiteral("Setting Places"));
        QTableView* view = h.placesView();
        QCOMPARE(view->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
        QCOMPARE(view->model()->headerData(1, Qt::Horizontal).toString(),
                 QStringLiteral("Add-ons"));
        QCOMPARE(view->columnWidth(0), 210);
        QCOMPARE(view->columnWidth(1), 520);
        // Rows are chosen one at a time and never edited in place, and a click on the header does
        // nothing.
        QCOMPARE(view->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(!view->horizontalHeader()->sectionsClickable());
        QCOMPARE(h.rowCount(), 4);
        QCOMPARE(h.cell(1, 0), QStringLiteral("Market"));
        QCOMPARE(h.cell(1, 1), QStringLiteral("note of Market"));

        // Each pair is an object name and its exact text: the day labels begin with a space, and
        // Label2 and Label3 each hold half of one sentence, so the spacing is part of the check.
        const QList<QPair<const char*, const char*>> labels{
            {"OpenLabel", "Open"},
            {"CloseLabel", "Close"},
            {"OpenHourLabel", "Hr."},
            {"OpenMinuteLabel", "Min."},
            {"CloseHourLabel", "Hr."},
            {"CloseMinuteLabel", "Min."},
            {"MonLabel", " Mon"},
            {"TueLabel", " Tue"},
            {"WensLabel", " Wed"},
            {"ThuLabel", " Thu"},
            {"FriLabel", " Fri"},
            {"SatLabel", " Sat"},
            {"SunLabel", " Sun"},
            {"IncPlaceLabel", "This Place Includes:"},
            {"Label2", "(drag from the list "},
            {"Label3", "above by right button)"}};
        for (const auto& [name, text] : labels)
            QCOMPARE(h.child<QLabel>(name)->text(), QLatin1String(text));
        QCOMPARE(h.child<QPushButton>("AddPlaceBtn")->text(), QStringLiteral("Add"));
        QCOMPARE(h.child<QPushButton>("PlaceDelBtn")->text(), QStringLiteral("Delete"));
        // The update button exists on a fresh page but is hidden.
        QVERIFY(!h.child<QPushButton>("PlaceUpdateBtn")->isVisible());

        // Spins run four to a day for seven days: open hour, open minute, close hour, close
        // minute. Odd numbers are hours (0 to 23) and even numbers are minutes (0 to 59).
        for (int number = 1; number <= 28; ++number) {
            QSpinBox* spin = h.spin(number);
            QCOMPARE(spin->minimum(), 0);
            QCOMPARE(spin->maximum(), number % 2 == 1 ? 23 : 59);
            // The defaults are open from 0:00 to 23:59. For spin 7, (7 - 1) % 4 = 2 marks a close
            // hour, so 23. For spin 8 the remainder is 3, a close minute, so 59. Spins 5 and 6
            // give remainders 0 and 1, so both are 0.
            QCOMPARE(spin->value(), (number - 1) % 4 == 2 ? 23 : (number - 1) % 4 == 3 ? 59 : 0);
        }
        // Each weekday's column stands under its label.
        QCOMPARE(h.spin(5)->x(), h.child<QLabel>("TueLabel")->x());
        // Spin 28 is in the seventh group of four, because (28 - 1) / 4 = 6, so it stands under
        // the Sunday label.
        QCOMPARE(h.spin(28)->x(), h.child<QLabel>("SunLabel")->x());
        // Within a day's column, each hour spin sits above its minute spin.
        QVERIFY(h.spin(1)->y() < h.spin(2)->y());
        QVERIFY(h.spin(3)->y() < h.spin(4)->y());

        // The page is 737 by 579 pixels; a widget that sticks out is named by its object name in
        // the failure message.
        const QRect page(0, 0, 737, 579);
        for (QWidget* widget : h.page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            QVERIFY2(page.contains(widget->geometry()), qPrintable(widget->objectName()));
    }

    void neighbouringRowsArePaintedDifferently() {
        Harness h;
        // The view must be exposed before its rows are painted. stripingFault returns an empty
        // text when it finds no fault and otherwise a message, which becomes the failure text for
        // that column.
        QVERIFY(QTest::qWaitForWindowExposed(h.page.get()));
        for (int column = 0; column < 2; ++column) {
            const QString fault = testing::stripingFault(h.placesView(), column, 4);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }
    }

    void clickOnARowShowsThePlace() {
        Harness h;
        // Showing a place fills the name, note and time fields. Market opens at hour 6 on Monday
        // (spin 1) and closes at hour 18 on Sunday (spin 27), and filling them must not count as a
        // change.
        h.clickRow(1);
        QCOMPARE(h.placeName()->text(), QStringLiteral("Market"));
        QCOMPARE(h.child<QLineEdit>("PlaceComment")->text(), QStringLiteral("note of Market"));
        QCOMPARE(h.spin(1)->value(), 6);
        QCOMPARE(h.spin(27)->value(), 18);
        QVERIFY(!h.modified());
        // Row 2's included places list Shop twice, so the list keeps both repeats and their order.
        h.clickRow(2);
        QCOMPARE(texts(h.includedView()), (QStringList{"Shop", "Market", "Shop"}));
    }

    void enterKeyShowsThePlace() {
        Harness h;
        h.selectRow(3);
        // Return on a selected row shows the place as a click does, and it also leaves the page
        // unmodified.
        QTest::keyClick(h.placesView(), Qt::Key_Return);
        QCOMPARE(h.placeName()->text(), QStringLiteral("Park"));
        QVERIFY(!h.modified());
    }

    // A note of megabytes: the row shows its start, the field shows more but cannot cut it,
    // and an edit of the place keeps the whole note in the file.
    void aHugeNoteIsPreviewedAndKeptWhole() {
        // note is the text as it should read back, and written is the same text as an XML
        // attribute with each newline as the &#10; reference, because a raw newline in an
        // attribute is read as a space. Both grow past 2 MiB.
        QByteArray note;
        QByteArray written;
        while (note.size() < 2 * 1024 * 1024) {
            note += "Opening times vary; ask at the desk. 营业时间不定。\n";
            written += "Opening times vary; ask at the desk. 营业时间不定。&#10;";
        }
        Harness h("<Place Name=\"Library\" Comments=\"" + written + "\"/>" + placeXml("Park", 7));
        const QString row = h.cell(0, 1);
        // The row's preview is the first 300 characters plus one ellipsis, 301 in all, with the
        // newlines left out.
        QCOMPARE(row.size(), 301);
        QVERIFY(row.endsWith(QChar(0x2026)));
        QVERIFY(!row.contains(QLatin1Char('\n')));
        QCOMPARE(h.cell(1, 1), QStringLiteral("note of Park")); // a short one is shown whole

        h.clickRow(0);
        auto* comment = h.child<QLineEdit>("PlaceComment");
        // For the huge note the field is read-only and holds under 2000 characters, so no edit
        // through it can replace the stored note.
        QVERIFY(comment->isReadOnly());
        QVERIFY(comment->text().size() < 2000);
        // Changing spin 1 edits Library. Clicking row 1 then stores that edit before showing Park,
        // whose short note makes the field editable again.
        h.spin(1)->setValue(8);
        h.clickRow(1);
        QVERIFY(!comment->isReadOnly());
        QCOMPARE(comment->text(), QStringLiteral("note of Park"));
        h.document->save();
        // A fresh document, list and editor read the saved file back. The row order is not
        // assumed, so Library is found by its caption, and its note must equal the original byte
        // for byte, newlines included.
        PlacesDocument reread(h.document->path());
        reread.load();
        PlacesList list;
        PlacesEditor editor(reread, list);
        editor.loadPlacesList();
        QCOMPARE(list.size(), std::size_t(2));
        const std::size_t library = list[0].caption == "Library" ? 0 : 1;
        QCOMPARE(list[library].caption, std::string("Library"));
        QCOMPARE(QByteArray::fromStdString(list[library].note), note);
    }

    void clickOnEmptySpaceStoresAndClears() {
        Harness h;
        // A click below the rows first stores the edited note into row 1. It then clears the
        // selection and resets the fields: the name empties, spin 3 returns to its default close
        // hour 23, and the included list is emptied.
        h.clickRow(1);
        h.child<QLineEdit>("PlaceComment")->setText(QStringLiteral("moved"));
        // This point is 5 pixels above the viewport's bottom; the next check proves that no row
        // reaches it.
        const QPoint below(20, h.placesView()->viewport()->height() - 5);
        QVERIFY(!h.placesView()->indexAt(below).isValid());
        QTest::mouseClick(h.placesView()->viewport(), Qt::LeftButton, {}, below);
        QCOMPARE(h.cell(1, 1), QStringLiteral("moved"));
        QVERIFY(h.placesView()->selectionModel()->selectedRows().isEmpty());
        QCOMPARE(h.placeName()->text(), QString());
        QCOMPARE(h.spin(3)->value(), 23);
        QCOMPARE(h.includedView()->count(), 0);
    }

    // Each row gives a spin number, the text typed into it and the value expected after leaving
    // it. Spin 1 is an hour capped at 23, spin 2 is a minute capped at 59, and 45 is already in
    // range.
    void valueAboveTheMaximumIsPulledToIt_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("shown");
        QTest::newRow("hour") << 1 << QStringLiteral("30") << 23;
        QTest::newRow("minute") << 2 << QStringLiteral("75") << 59;
        QTest::newRow("within range") << 2 << QStringLiteral("45") << 45;
    }
    void valueAboveTheMaximumIsPulledToIt() {
        QFETCH(int, number);
        QFETCH(QString, typed);
        QFETCH(int, shown);
        Harness h;
        QSpinBox* spin = h.spin(number);
        // The window is activated so the spin can take keyboard focus. Moving focus to the name
        // field and processing events ends the edit before interpretText reads the text.
        h.page->activateWindow();
        spin->setFocus();
        spin->selectAll();
        QTest::keyClicks(spin, typed);
        h.placeName()->setFocus();
        QApplication::processEvents();
        spin->interpretText();
        QCOMPARE(spin->value(), shown);
        // The editor numbers its fields from 0, so spin n is field n - 1, and it must hold the
        // same pulled value.
        QCOMPARE(h.editor->field(static_cast<std::size_t>(number - 1)), shown);
    }

    void unreadableHoursAreReportedAndTheFieldsFilledSoFarStay() {
        // Bad's open hour is "x". Showing it reports exactly one error naming the file and the
        // place, and the name already put in the field stays there.
        Harness h("<Place Name=\"Bad\" Comments=\"c\"><Open Day=\"1\" OpenHour=\"x\"/></Place>" +
                  placeXml("Good", 9));
        h.clickRow(0);
        QCOMPARE(h.messages.errors.size(), 1);
        QCOMPARE(h.messages.errors[0],
                 QString::fromStdString(h.document->path().string()) +
                     QStringLiteral(", place \"Bad\": 'x' is not a valid integer value."));
        QCOMPARE(h.placeName()->text(), QStringLiteral("Bad"));
    }
};

QTEST_MAIN(PlacesPageTest)
#include "places_page_test.moc"
