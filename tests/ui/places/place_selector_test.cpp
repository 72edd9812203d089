// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/clock.h"
#include "core/places/open_place_names.h"
#include "core/places/place_choice.h"
#include "core/places/places_document.h"
#include "core/places/places_list.h"
#include "support/fixed_clock.h"
#include "support/recording_message_service.h"
#include "ui/base/message_service.h"
#include "ui/places/place_selector.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace kelvaro;

namespace {

// Builds one Place with the same hours on each of days 1 to 7, zero minutes and an empty note; a
// non-null included name adds one IncPlace.
QByteArray placeXml(const char* name, int openHour, int closeHour, const char* included = nullptr) {
    QByteArray xml = QByteArray("<Place Name=\"") + name + "\" Comments=\"\">";
    for (int day = 1; day <= 7; ++day)
        xml += "<Open Day=\"" + QByteArray::number(day) + "\" OpenHour=\"" +
               QByteArray::number(openHour) + "\" OpenMinute=\"0\" CloseHour=\"" +
               QByteArray::number(closeHour) + "\" CloseMinute=\"0\"/>";
    if (included)
        xml += QByteArray("<IncPlaces><IncPlace Name=\"") + included + "\"/></IncPlaces>";
    return xml + "</Place>";
}

// Members are destroyed in reverse order of declaration, so the selector, declared last, goes
// before the document, list, choice, clock and message service it was given.
struct Harness {
    QTemporaryDir dir;
    std::unique_ptr<PlacesDocument> document;
    PlacesList list;
    OpenPlaceNames open;
    PlaceChoice choice;
    // Fixed at noon: Office (9 to 17) and Canteen (11 to 14) are open then, and Night shop (20 to
    // 23) is not.
    FixedClock clock{LocalDateTime{2024, 1, 1, 12, 0, 0}};
    RecordingMessageService messages;
    std::unique_ptr<PlaceSelector> selector;

    // The file is closed before PlacesDocument reads it, and the list is loaded before the
    // selector fills its combo, so the combo's entries follow file order.
    explicit Harness(const QByteArray& places) {
        QFile file(dir.filePath(QStringLiteral("PLACES.xml")));
        file.open(QIODevice::WriteOnly);
        file.write("<TovinPlaces Version=\"1.1\">" + places + "</TovinPlaces>");
        file.close();
        document = std::make_unique<PlacesDocument>(file.fileName().toStdString());
        list.load(*document);
        selector = std::make_unique<PlaceSelector>(*document, list, open, choice, clock, messages);
        selector->fillTaskPlaceCombo();
        selector->show();
    }
    // Three places in this order, with the Office including the Canteen.
    Harness()
        : Harness(placeXml("Office", 9, 17, "Canteen") + placeXml("Canteen", 11, 14) +
                  placeXml("Night shop", 20, 23)) {}

    QComboBox* combo() { return selector->findChild<QComboBox*>(QStringLiteral("TaskPlaceCombo")); }
    QCheckBox* check() { return selector->findChild<QCheckBox*>(QStringLiteral("UsePlaceCB")); }
    QStringList openNames() {
        QStringList names;
        for (const std::string& name : open.names())
            names << QString::fromStdString(name);
        return names;
    }
};

} // namespace

class PlaceSelectorTest final : public QObject {
    Q_OBJECT

private slots:
    void controls() {
        Harness h;
        QVERIFY(h.combo());
        QVERIFY(!h.combo()->isEditable());
        QCOMPARE(h.check()->text(), QStringLiteral("Place Concerned"));
        QCOMPARE(h.combo()->count(), 3);
        QCOMPARE(h.combo()->itemText(2), QStringLiteral("Night shop"));
    }

    // An existing name is matched without regard to letter case; an unknown or empty stored name
    // falls back to the first entry, Office.
    void startupSelection_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("selected");
        QTest::newRow("stored name") << "Canteen"
                                     << "Canteen";
        QTest::newRow("stored name in other letter case") << "NIGHT SHOP"
                                                          << "Night shop";
        QTest::newRow("deleted place") << "Garage"
                                       << "Office";
        QTest::newRow("nothing stored") << ""
                                        << "Office";
    }
    // Selecting at startup sets both the selector's place and the shared choice, but emits no
    // jobListToRebuild and leaves the open names uncomputed.
    void startupSelection() {
        QFETCH(QString, stored);
        QFETCH(QString, selected);
        Harness h;
        QSignalSpy rebuilds(h.selector.get(), &PlaceSelector::jobListToRebuild);
        h.selector->selectStartupPlace(stored.toStdString());
        QCOMPARE(QString::fromStdString(h.selector->currentPlace()), selected);
        QCOMPARE(QString::fromStdString(h.choice.current), selected);
        QCOMPARE(rebuilds.count(), 0);
        QVERIFY2(h.open.names().empty(), "selecting by program computes nothing");
    }

    // With no places the combo stays at -1; calling the change handler then computes nothing and
    // reports nothing.
    void noPlacesSelectNothing() {
        Harness h("");
        h.selector->selectStartupPlace("Office");
        QCOMPARE(h.combo()->currentIndex(), -1);
        QCOMPARE(h.selector->currentPlace(), std::string());
        h.selector->taskPlaceComboChange();
        QVERIFY(h.open.names().empty());
        QVERIFY(h.messages.errors.isEmpty());
    }

    void pickingAPlaceRecomputesAtTheClockAndRebuildsTheJobList() {
        Harness h;
        h.selector->selectStartupPlace("Office");
        // Called by hand because the startup selection computes nothing; at noon it gives the
        // Canteen and the Office.
        h.selector->taskPlaceComboChange();
        QCOMPARE(h.openNames(), (QStringList{"Canteen", "Office"}));

        QSignalSpy rebuilds(h.selector.get(), &PlaceSelector::jobListToRebuild);
        // The clock is moved before the pick, so the recomputation uses 21:00: the Canteen (11 to
        // 14) is closed then, and the Night shop (20 to 23) is open at the next pick.
        h.clock.set(LocalDateTime{2024, 1, 1, 21, 0, 0});
        h.combo()->setFocus();
        QTest::keyClick(h.combo(), Qt::Key_Down); // the user picks the next entry
        QCOMPARE(h.selector->currentPlace(), std::string("Canteen"));
        QCOMPARE(h.choice.current, std::string("Canteen"));
        QCOMPARE(h.openNames(), QStringList());
        // Each pick made by the user emits exactly one rebuild.
        QCOMPARE(rebuilds.count(), 1);
        QTest::keyClick(h.combo(), Qt::Key_Down);
        QCOMPARE(h.openNames(), QStringList{"Night shop"});
        QCOMPARE(rebuilds.count(), 2);
    }

    // Toggling the check box by the user rebuilds the job list but recomputes nothing, so the open
    // names stay as computed at noon although the clock says 21:00, when neither place would be
    // open.
    void placeConcernedRebuildsWithoutRecomputing() {
        Harness h;
        h.selector->selectStartupPlace("Office");
        h.selector->taskPlaceComboChange();
        h.clock.set(LocalDateTime{2024, 1, 1, 21, 0, 0});
        QSignalSpy rebuilds(h.selector.get(), &PlaceSelector::jobListToRebuild);
        QTest::mouseClick(h.check(), Qt::LeftButton, {}, QPoint(5, h.check()->height() / 2));
        QVERIFY(h.selector->usePlace());
        QVERIFY(h.choice.placeConcerned);
        QCOMPARE(rebuilds.count(), 1);
        QCOMPARE(h.openNames(), (QStringList{"Canteen", "Office"}));
        h.selector->setUsePlace(false);
        QCOMPARE(rebuilds.count(), 1); // setting it by program rebuilds nothing
    }

    // OpenHour is not a number, so the recomputation reports the parse error and emits no rebuild.
    void unreadableHoursAreReportedAndTheJobListIsNotRebuilt() {
        Harness h("<Place Name=\"Bad\"><Open OpenHour=\"x\"/></Place>");
        h.selector->selectStartupPlace("");
        QSignalSpy rebuilds(h.selector.get(), &PlaceSelector::jobListToRebuild);
        h.selector->taskPlaceComboChange();
        QCOMPARE(h.messages.errors, QStringList{"'x' is not a valid integer value."});
        QCOMPARE(rebuilds.count(), 0);
    }
};

QTEST_MAIN(PlaceSelectorTest)
#include "place_selector_test.moc"
