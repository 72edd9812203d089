// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/places/places_document.h"
#include "core/places/places_editor.h"
#include "core/places/places_list.h"
#include "support/recording_message_service.h"
#include "ui/base/message_service.h"
#include "ui/places/places_page.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace kelvaro::testing {

// Gives every place the note "note of <name>" and a closing hour of 18 on each day; included names
// are written in the given order, repeats kept, and IncPlaces is left out when the list is empty.
inline QByteArray placeXml(const char* name, int openHour,
                           const QList<const char*>& includes = {}) {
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
struct PlacesPageHarness {
    QTemporaryDir dir;
    std::unique_ptr<PlacesDocument> document;
    PlacesList list;
    // The editor works on the same document and list that the page shows; loadPlacesList fills the
    // list before the page is built over it.
    std::unique_ptr<PlacesEditor> editor;
    RecordingMessageService messages;
    std::unique_ptr<PlacesPage> page;
    // Every change the page makes to the list is checked against Qt's rules for models.
    std::unique_ptr<QAbstractItemModelTester> modelTester;

    // The file is written and closed before the document reads it, and the page is built only
    // after the list is loaded.
    explicit PlacesPageHarness(const QByteArray& places) {
        QFile file(dir.filePath(QStringLiteral("PLACES.xml")));
        file.open(QIODevice::WriteOnly);
        file.write("<TovinPlaces Version=\"1.1\">" + places + "</TovinPlaces>");
        file.close();
        document = std::make_unique<PlacesDocument>(file.fileName().toStdString());
        editor = std::make_unique<PlacesEditor>(*document, list);
        editor->loadPlacesList();
        page = std::make_unique<PlacesPage>(*editor, list, messages);
        // Attached after the page exists, so every change from the first one on is checked.
        modelTester = std::make_unique<QAbstractItemModelTester>(
            placesView()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // A fixed size keeps each of the few rows on screen, so visualRect and clicks on row
        // centres hit real rows.
        page->resize(737, 579);
        page->show();
    }
    // Rows 0 to 3 are Shop (9, includes Market), Market (6), Home (0, includes Shop, Market, Shop)
    // and Park (7).
    PlacesPageHarness()
        : PlacesPageHarness(placeXml("Shop", 9, {"Market"}) + placeXml("Market", 6) +
                            placeXml("Home", 0, {"Shop", "Market", "Shop"}) + placeXml("Park", 7)) {
    }

    // A missing control ends the test run with qFatal at once, so a renamed object name fails here
    // instead of through a null pointer later.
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
    // Whether the page holds unstored edits is read from the Update button being enabled.
    bool modified() { return child<QPushButton>("PlaceUpdateBtn")->isEnabled(); }

    // What the document holds for a place, as the save would write it.
    XmlPlace documentPlace(const char* name) {
        // Returns the first place with that name, as a value; qFatal ends the run if there is
        // none.
        for (const XmlPlace& place : document->root().items())
            if (place.name() == name)
                return place;
        qFatal("no place %s in the document", name);
    }
    int documentMondayOpenHour(const char* name) {
        // In files built by placeXml the first Open entry is the one for Day 1.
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
        // Events go to the target's centre, with a copy action and the right button held.
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::RightButton, {});
        QApplication::sendEvent(target, &enter);
        // Without a drop the helper stops after the enter event, so a refusal can be checked
        // without dropping.
        if (!enter.isAccepted() || !drop)
            return enter.isAccepted();
        QDropEvent dropEvent(at, Qt::CopyAction, data, Qt::RightButton, {});
        QApplication::sendEvent(target, &dropEvent);
        return dropEvent.isAccepted();
    }
    static std::unique_ptr<QMimeData> rowData(int row) {
        auto data = std::make_unique<QMimeData>();
        // The payload is the row index as decimal text, for example "3" for Park.
        data->setData(PlacesPage::rowMimeType, QByteArray::number(row));
        return data;
    }
    // Plain text with no row format, which both drop targets are expected to refuse.
    static std::unique_ptr<QMimeData> textData() {
        auto data = std::make_unique<QMimeData>();
        data->setText(QStringLiteral("Shop"));
        return data;
    }
};

inline QStringList texts(QListWidget* list) {
    QStringList result;
    for (int i = 0; i < list->count(); ++i)
        result << list->item(i)->text();
    return result;
}

} // namespace kelvaro::testing
