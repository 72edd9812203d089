// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/places/places_document.h"
#include "core/places/places_editor.h"
#include "core/places/places_list.h"
#include "support/recording_message_service.h"
#include "ui/base/message_service.h"
#include "ui/places/places_page.h"

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace kelvaro;

namespace {

QByteArray placeXml(const char* name, int openHour, const QList<const char*>& includes = {}) {
    QByteArray xml = QByteArray("<Place Name=\"") + name + "\" Comments=\"note of " + name + "\">";
    for (int day = 1; day <= 7; ++day)
        xml += "<Open Day=\"" + QByteArray::number(day) + "\" OpenHour=\"" +
               QByteArray::number(openHour) +
               "\" OpenMinute=\"0\" CloseHour=\"18\" CloseMinute=\"0\"/>";
    if (!includes.isEmpty()) {
        xml += "<IncPlaces>";
        for (const char* included : includes)
            xml += QByteArray("<IncPlace Name=\"") + included + "\"/>";
        xml += "</IncPlaces>";
    }
    return xml + "</Place>";
}

// A page over its own places file in a temporary folder.
struct Harness {
    QTemporaryDir dir;
    std::unique_ptr<PlacesDocument> document;
    PlacesList list;
    std::unique_ptr<PlacesEditor> editor;
    RecordingMessageService messages;
    std::unique_ptr<PlacesPage> page;

    explicit Harness(const QByteArray& places) {
        QFile file(dir.filePath(QStringLiteral("PLACES.xml")));
        file.open(QIODevice::WriteOnly);
        file.write("<TovinPlaces Version=\"1.1\">" + places + "</TovinPlaces>");
        file.close();
        document = std::make_unique<PlacesDocument>(file.fileName().toStdString());
        editor = std::make_unique<PlacesEditor>(*document, list);
        editor->loadPlacesList();
        page = std::make_unique<PlacesPage>(*editor, list, messages);
        page->resize(737, 579);
        page->show();
    }
    Harness()
        : Harness(placeXml("Shop", 9, {"Market"}) + placeXml("Market", 6) +
                  placeXml("Home", 0, {"Shop", "Market", "Shop"}) + placeXml("Park", 7)) {}

    template <class T> T* child(const char* name) {
        T* found = page->findChild<T*>(QLatin1String(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }
    QTableView* placesView() { return child<QTableView>("PlacesEditView"); }
    QString cell(int row, int column) {
        return placesView()->model()->index(row, column).data().toString();
    }
    int rowCount() { return placesView()->model()->rowCount(); }
    QListWidget* includedView() { return child<QListWidget>("IncludePlaceListView"); }
    QLineEdit* placeName() { return child<QLineEdit>("PlaceName"); }
    QSpinBox* spin(int number) {
        return child<QSpinBox>(qPrintable(QStringLiteral("SpinEdit%1").arg(number)));
    }
    bool modified() { return child<QPushButton>("PlaceUpdateBtn")->isEnabled(); }

    // What the document holds for a place, as the save would write it.
    XmlPlace documentPlace(const char* name) {
        for (const XmlPlace& place : document->root().items())
            if (place.name() == name)
                return place;
        qFatal("no place %s in the document", name);
    }
    int documentMondayOpenHour(const char* name) {
        return documentPlace(name).open()[0].openHour();
    }
    QStringList includedOf(const char* name) {
        QStringList names;
        for (const XmlIncPlace& entry : documentPlace(name).incPlaces().items())
            names << QString::fromStdString(entry.name());
        return names;
    }

    QPoint rowCentre(int row) {
        return placesView()->visualRect(placesView()->model()->index(row, 0)).center();
    }
    void clickRow(int row) {
        QTest::mouseClick(placesView()->viewport(), Qt::LeftButton, {}, rowCentre(row));
    }
    void selectRow(int row) { placesView()->selectRow(row); }

    // Sends a drag with the given data to a target and reports whether it was accepted.
    static bool dragTo(QWidget* target, QMimeData* data, bool drop) {
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::RightButton, {});
        QApplication::sendEvent(target, &enter);
        if (!enter.isAccepted() || !drop)
            return enter.isAccepted();
        QDropEvent dropEvent(at, Qt::CopyAction, data, Qt::RightButton, {});
        QApplication::sendEvent(target, &dropEvent);
        return dropEvent.isAccepted();
    }
    static std::unique_ptr<QMimeData> rowData(int row) {
        auto data = std::make_unique<QMimeData>();
        data->setData(PlacesPage::rowMimeType, QByteArray::number(row));
        return data;
    }
    static std::unique_ptr<QMimeData> textData() {
        auto data = std::make_unique<QMimeData>();
        data->setText(QStringLiteral("Shop"));
        return data;
    }
};

QStringList texts(QListWidget* list) {
    QStringList result;
    for (int i = 0; i < list->count(); ++i)
        result << list->item(i)->text();
    return result;
}

} // namespace

class PlacesPageTest final : public QObject {
    Q_OBJECT

private slots:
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
        QCOMPARE(view->selectionMode(), QAbstractItemView::SingleSelection);
        QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(!view->horizontalHeader()->sectionsClickable());
        QCOMPARE(h.rowCount(), 4);
        QCOMPARE(h.cell(1, 0), QStringLiteral("Market"));
        QCOMPARE(h.cell(1, 1), QStringLiteral("note of Market"));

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
        QVERIFY(!h.child<QPushButton>("PlaceUpdateBtn")->isVisible());

        for (int number = 1; number <= 28; ++number) {
            QSpinBox* spin = h.spin(number);
            QCOMPARE(spin->minimum(), 0);
            QCOMPARE(spin->maximum(), number % 2 == 1 ? 23 : 59);
            QCOMPARE(spin->value(), (number - 1) % 4 == 2 ? 23 : (number - 1) % 4 == 3 ? 59 : 0);
        }
        // Each weekday's column stands under its label.
        QCOMPARE(h.spin(5)->x(), h.child<QLabel>("TueLabel")->x());
        QCOMPARE(h.spin(28)->x(), h.child<QLabel>("SunLabel")->x());
        QVERIFY(h.spin(1)->y() < h.spin(2)->y());
        QVERIFY(h.spin(3)->y() < h.spin(4)->y());

        const QRect page(0, 0, 737, 579);
        for (QWidget* widget : h.page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            QVERIFY2(page.contains(widget->geometry()), qPrintable(widget->objectName()));
    }

    void everySecondRowIsMoneyGreen() {
        Harness h;
        const QColor moneyGreen(192, 220, 192);
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 2; ++column) {
                const QBrush brush = h.placesView()
                                         ->model()
                                         ->index(row, column)
                                         .data(Qt::BackgroundRole)
                                         .value<QBrush>();
                QCOMPARE(brush.style() != Qt::NoBrush && brush.color() == moneyGreen, row % 2 == 1);
            }
    }

    void clickOnARowShowsThePlace() {
        Harness h;
        h.clickRow(1);
        QCOMPARE(h.placeName()->text(), QStringLiteral("Market"));
        QCOMPARE(h.child<QLineEdit>("PlaceComment")->text(), QStringLiteral("note of Market"));
        QCOMPARE(h.spin(1)->value(), 6);
        QCOMPARE(h.spin(27)->value(), 18);
        QVERIFY(!h.modified());
        h.clickRow(2);
        QCOMPARE(texts(h.includedView()), (QStringList{"Shop", "Market", "Shop"}));
    }

    void enterKeyShowsThePlace() {
        Harness h;
        h.selectRow(3);
        QTest::keyClick(h.placesView(), Qt::Key_Return);
        QCOMPARE(h.placeName()->text(), QStringLiteral("Park"));
        QVERIFY(!h.modified());
    }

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

    // A note of megabytes: the row shows its start, the field shows more but cannot cut it,
    // and an edit of the place keeps the whole note in the file.
    void aHugeNoteIsPreviewedAndKeptWhole() {
        QByteArray note;
        QByteArray written;
        while (note.size() < 2 * 1024 * 1024) {
            note += "Opening times vary; ask at the desk. 营业时间不定。\n";
            written += "Opening times vary; ask at the desk. 营业时间不定。&#10;";
        }
        Harness h("<Place Name=\"Library\" Comments=\"" + written + "\"/>" + placeXml("Park", 7));
        const QString row = h.cell(0, 1);
        QCOMPARE(row.size(), 301);
        QVERIFY(row.endsWith(QChar(0x2026)));
        QVERIFY(!row.contains(QLatin1Char('\n')));
        QCOMPARE(h.cell(1, 1), QStringLiteral("note of Park")); // a short one is shown whole

        h.clickRow(0);
        auto* comment = h.child<QLineEdit>("PlaceComment");
        QVERIFY(comment->isReadOnly());
        QVERIFY(comment->text().size() < 2000);
        h.spin(1)->setValue(8);
        h.clickRow(1);
        QVERIFY(!comment->isReadOnly());
        QCOMPARE(comment->text(), QStringLiteral("note of Park"));
        h.document->save();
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
        h.clickRow(1);
        h.child<QLineEdit>("PlaceComment")->setText(QStringLiteral("moved"));
        const QPoint below(20, h.placesView()->viewport()->height() - 5);
        QVERIFY(!h.placesView()->indexAt(below).isValid());
        QTest::mouseClick(h.placesView()->viewport(), Qt::LeftButton, {}, below);
        QCOMPARE(h.cell(1, 1), QStringLiteral("moved"));
        QVERIFY(h.placesView()->selectionModel()->selectedRows().isEmpty());
        QCOMPARE(h.placeName()->text(), QString());
        QCOMPARE(h.spin(3)->value(), 23);
        QCOMPARE(h.includedView()->count(), 0);
    }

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
        h.page->activateWindow();
        spin->setFocus();
        spin->selectAll();
        QTest::keyClicks(spin, typed);
        h.placeName()->setFocus();
        QApplication::processEvents();
        spin->interpretText();
        QCOMPARE(spin->value(), shown);
        QCOMPARE(h.editor->field(static_cast<std::size_t>(number - 1)), shown);
    }

    void rightButtonDragStartsPastTheThreshold() {
        Harness h;
        QStringList started;
        h.page->setDragRunner([&](QMimeData* data) {
            started << QString::fromLatin1(data->data(PlacesPage::rowMimeType));
        });
        QWidget* viewport = h.placesView()->viewport();
        const QPoint start = h.rowCentre(2);
        const int threshold = QApplication::startDragDistance();
        auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button,
                        Qt::MouseButtons held) {
            QMouseEvent event(type, at, viewport->mapToGlobal(at), button, held, {});
            QApplication::sendEvent(viewport, &event);
        };

        send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, start + QPoint(threshold + 5, 0), Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, start, Qt::LeftButton, {});
        QVERIFY2(started.isEmpty(), "the left button starts no drag");

        QCOMPARE(h.placeName()->text(), QStringLiteral("Home"));

        const QPoint other = h.rowCentre(3);
        send(QEvent::MouseButtonPress, other, Qt::RightButton, Qt::RightButton);
        send(QEvent::MouseMove, other + QPoint(threshold - 1, 0), Qt::NoButton, Qt::RightButton);
        QVERIFY(started.isEmpty());
        send(QEvent::MouseMove, other + QPoint(threshold + 1, 0), Qt::NoButton, Qt::RightButton);
        QCOMPARE(started, QStringList{"3"});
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
            QCOMPARE(h.placeName()->text(), QStringLiteral("Park"));
            QVERIFY(!h.modified());
        } else {
            QVERIFY(Harness::dragTo(h.includedView()->viewport(), dragged.get(), true));
            QCOMPARE(texts(h.includedView()), (QStringList{"Market", "Park"}));
            QCOMPARE(h.placeName()->text(), QStringLiteral("Shop"));
            QVERIFY(h.modified());
        }
    }

    void dropOnTheIncludedListAddsThePlaceOnce() {
        Harness h;
        h.clickRow(1);
        h.selectRow(0);
        QWidget* target = h.includedView()->viewport();
        QVERIFY(!Harness::dragTo(target, Harness::textData().get(), false));
        QVERIFY(Harness::dragTo(target, Harness::rowData(0).get(), true));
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
        QApplication::processEvents();
        h.includedView()->setCurrentRow(1);
        h.child<QPushButton>("PlaceDelBtn")->click();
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
        QVERIFY(h.placesView()->selectionModel()->selectedRows().isEmpty());
    }

    void lastPlaceCannotBeDeleted() {
        Harness h(placeXml("Only", 9, {"Only"}));
        h.clickRow(0);
        h.includedView()->setFocus();
        QApplication::processEvents();
        h.includedView()->setCurrentRow(0);
        h.child<QPushButton>("PlaceDelBtn")->click();
        QCOMPARE(h.messages.errors, QStringList{"There must be at least one place."});
        QCOMPARE(h.includedView()->count(), 1);
        QCOMPARE(h.rowCount(), 1);
    }

    // ---- typed edits are never dropped without a word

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

    void unreadableHoursAreReportedAndTheFieldsFilledSoFarStay() {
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
