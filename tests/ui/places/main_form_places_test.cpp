// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/clock.h"
#include "support/main_form_harness.h"
#include "ui/base/message_service.h"
#include "ui/places/place_selector.h"
#include "ui/places/places_page.h"
#include "ui/shell/main_form.h"
#include "ui/shell/nav_bar.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QSettings>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace kelvaro;

namespace {

// 2026-12-13 is a Sunday: the Office is closed on Sundays, the Canteen is open.
const QByteArray placesFile =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<TovinPlaces Version=\"1.1\">\n"
    "  <Place Name=\"Office\" Comments=\"3rd floor\">\n"
    "    <Open Day=\"1\" OpenHour=\"9\" OpenMinute=\"0\" CloseHour=\"17\" CloseMinute=\"30\" />\n"
    "    <Open Day=\"2\" OpenHour=\"9\" OpenMinute=\"0\" CloseHour=\"17\" CloseMinute=\"30\" />\n"
    "    <Open Day=\"3\" OpenHour=\"9\" OpenMinute=\"0\" CloseHour=\"17\" CloseMinute=\"30\" />\n"
    "    <Open Day=\"4\" OpenHour=\"9\" OpenMinute=\"0\" CloseHour=\"17\" CloseMinute=\"30\" />\n"
    "    <Open Day=\"5\" OpenHour=\"9\" OpenMinute=\"0\" CloseHour=\"17\" CloseMinute=\"30\" />\n"
    "    <Open Day=\"6\" OpenHour=\"23\" OpenMinute=\"59\" CloseHour=\"0\" CloseMinute=\"0\" />\n"
    "    <Open Day=\"7\" OpenHour=\"23\" OpenMinute=\"59\" CloseHour=\"0\" CloseMinute=\"0\" />\n"
    "    <IncPlaces>\n"
    "      <IncPlace Name=\"Canteen\" />\n"
    "    </IncPlaces>\n"
    "  </Place>\n"
    "  <Place Name=\"Canteen\" Comments=\"\">\n"
    "    <Open Day=\"1\" OpenHour=\"8\" OpenMinute=\"0\" CloseHour=\"14\" CloseMinute=\"0\" />\n"
    "    <Open Day=\"2\" OpenHour=\"8\" OpenMinute=\"0\" CloseHour=\"14\" CloseMinute=\"0\" />\n"
    "    <Open Day=\"3\" OpenHour=\"8\" OpenMinute=\"0\" CloseHour=\"14\" CloseMinute=\"0\" />\n"
    "    <Open Day=\"4\" OpenHour=\"8\" OpenMinute=\"0\" CloseHour=\"14\" CloseMinute=\"0\" />\n"
    "    <Open Day=\"5\" OpenHour=\"8\" OpenMinute=\"0\" CloseHour=\"14\" CloseMinute=\"0\" />\n"
    "    <Open Day=\"6\" OpenHour=\"8\" OpenMinute=\"0\" CloseHour=\"14\" CloseMinute=\"0\" />\n"
    "    <Open Day=\"7\" OpenHour=\"8\" OpenMinute=\"0\" CloseHour=\"14\" CloseMinute=\"0\" />\n"
    "  </Place>\n"
    "</TovinPlaces>\n";

// Extends the main-form harness with lookups that search the whole form by object name, so the
// place combo and check box are found wherever the selector currently sits.
struct Harness : testing::MainFormHarness {
    QComboBox* combo() { return form->findChild<QComboBox*>(QStringLiteral("TaskPlaceCombo")); }
    QCheckBox* check() { return form->findChild<QCheckBox*>(QStringLiteral("UsePlaceCB")); }
    // Copies the workspace's open place names in the order names() yields them, so the comparisons
    // below also check that order.
    QStringList openNames() {
        QStringList names;
        for (const std::string& name : workspace.openPlaceNames().names())
            names << QString::fromStdString(name);
        return names;
    }
    // Keeps only the errors whose text contains PLACES, so messages about other startup files
    // cannot make the place checks pass or fail.
    QStringList placeErrors() {
        QStringList found;
        for (const QString& error : messages.errors)
            if (error.contains(QStringLiteral("PLACES")))
                found << error;
        return found;
    }
};

// Opens the same settings store the form reads at startup and writes on Save; tests use it both to
// seed values before a form exists and to read back what Save wrote.
QSettings storedSettings() {
    return QSettings(QStringLiteral("Ostrafen"), QStringLiteral("Kelvaro"));
}

// The result of open is not checked; a file that cannot be opened reads as an empty array, which
// the byte comparisons then report as a mismatch.
QByteArray readFile(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

} // namespace

class MainFormPlacesTest final : public QObject {
    Q_OBJECT

private:
    // Each test function gets a new home folder from init, and cleanup destroys it, so no places
    // file or setting written by one test reaches the next.
    std::unique_ptr<testing::FreshHome> home_;

    // Both writePlaces and the assertions use this path, so the form under test must read and
    // write PLACES.xml under work/dat of the fresh home.
    QString placesPath() const { return home_->path(QStringLiteral("work/dat/PLACES.xml")); }
    // Replaces the whole file with the given bytes; a failing QVERIFY here returns only from this
    // helper, and the calling test goes on already marked as failed.
    void writePlaces(const QByteArray& content) {
        QFile file(placesPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

private slots:
    // QtTest calls init before every test function, so each one starts with the fixture's two
    // places, Office and Canteen, on disk.
    void init() {
        home_ = std::make_unique<testing::FreshHome>();
        QVERIFY(home_->isReady());
        writePlaces(placesFile);
    }

    // Resetting the pointer destroys the fresh home before the next init creates another.
    void cleanup() { home_.reset(); }

    void pagesAndStepsAreInPlace() {
        Harness h;
        // The places page is built when first asked for, in the place of its placeholder.
        PlacesPage* page = h.placesPage();
        QVERIFY(page);
        QCOMPARE(h.form->page(QStringLiteral("EditPlacesGroupBox")), page);
        // The combo's top-level window is the form itself, and the next check puts it inside the
        // jobs page rather than on the places page.
        QCOMPARE(h.combo()->window(), h.form.get());
        QVERIFY(h.form->page(QStringLiteral("ListTasksGroupBox"))->isAncestorOf(h.combo()));

    }

    void startupSelectsTheStoredPlaceAndComputesWhatIsOpen() {
        {
            QSettings s = storedSettings();
            // Stored in upper case on purpose: the expected selection is the combo's "Office"
            // entry, so the stored name has to be matched without regard to letter case.
            s.setValue("General/curPlace", "OFFICE");
            s.setValue("General/TasksUsePlace", "1");
        }
        Harness h;
        h.form->formCreate();
        QVERIFY2(h.placeErrors().isEmpty(), qPrintable(h.placeErrors().join('\n')));
        QCOMPARE(h.combo()->currentText(), QStringLiteral("Office"));
        QVERIFY(h.check()->isChecked());
        // Only the Canteen is expected: on the fixture's Sunday (Day 7) the Office opens at 23:59
        // and closes at 0:00, while the Canteen is open from 8:00 to 14:00.
        QCOMPARE(h.openNames(), QStringList{"Canteen"});
        auto* view = h.placesPage()->findChild<QTableView*>(QStringLiteral("PlacesEditView"));
        // One row for each of the fixture's two Place elements.
        QCOMPARE(view->model()->rowCount(), 2);
    }

    void saveWritesTheCurrentPlaceAndThePlacesFile() {
        Harness h;
        h.form->formCreate();
        // With nothing stored in the fresh home, the startup selection falls back to the first
        // place in the file.
        QCOMPARE(h.combo()->currentText(), QStringLiteral("Office"));
        // Index 1 is the Canteen, the second place in file order.
        h.combo()->setCurrentIndex(1);
        h.check()->setChecked(true);
        // Edits the document directly rather than the page, so the file written below has to come
        // from the document's contents.
        h.workspace.placesDocument().root().place(1).setComments("ground floor");
        h.form->findChild<QAction*>(QStringLiteral("muSave"))->trigger();
        QSettings s = storedSettings();
        QCOMPARE(s.value("General/curPlace").toString(), QStringLiteral("Canteen"));
        QCOMPARE(s.value("General/TasksUsePlace").toString(), QStringLiteral("1"));
        // The comparison is byte for byte, so attribute order, indentation and the final newline
        // written by the save must all match the fixture text exactly.
        QByteArray expected = placesFile;
        expected.replace("\"Canteen\" Comments=\"\"", "\"Canteen\" Comments=\"ground floor\"");
        // Following the Canteen's included places gave it an empty list of them.
        expected.replace("CloseHour=\"14\" CloseMinute=\"0\" />\n  </Place>",
                         "CloseHour=\"14\" CloseMinute=\"0\" />\n    <IncPlaces />\n  </Place>");
        QCOMPARE(readFile(placesPath()), expected);
    }

    void unreadablePlacesFileIsReportedAndNeverOverwritten() {
        // Neither element is closed, so the document cannot be parsed.
        const QByteArray broken = "<TovinPlaces Version=\"1.1\"><Place Name=\"Office\">";
        writePlaces(broken);
        Harness h;
        h.form->formCreate();
        // Once, naming the file and where places added meanwhile are kept.
        QCOMPARE(h.placeErrors().size(), 1);
        QVERIFY(h.placeErrors().first().contains(QStringLiteral("dat/PLACES.xml.unsaved")));
        // Nothing was loaded, so the combo has no entries and nothing can be selected.
        QCOMPARE(h.combo()->count(), 0);
        // The form stays on the jobs page and does not switch to the places page when the file
        // fails to load.
        QCOMPARE(h.form->visiblePage(), QStringLiteral("ListTasksGroupBox"));
        h.form->findChild<QAction*>(QStringLiteral("muSave"))->trigger();
        // After Save the file still holds the broken bytes: the save did not overwrite a file that
        // failed to load.
        QCOMPARE(readFile(placesPath()), broken);
        // No place was selected, so Save leaves curPlace unset and the read gives an empty string.
        QCOMPARE(storedSettings().value("General/curPlace").toString(), QString());
    }

    // Edits typed on Setting Places reach the file whichever way the user goes on: to another
    // page and then Save, Save with the page shown, or File > Exit.
    void typedEditsReachTheFileWhicheverWayTheUserGoesOn_data() {
        // Each row names one way of leaving the edits: "page", "save" or "exit".
        QTest::addColumn<QString>("way");
        QTest::newRow("another page, then Save") << QStringLiteral("page");
        QTest::newRow("Save with the page shown") << QStringLiteral("save");
        QTest::newRow("Exit with the page shown") << QStringLiteral("exit");
    }
    void typedEditsReachTheFileWhicheverWayTheUserGoesOn() {
        QFETCH(QString, way);
        Harness h;
        h.form->formCreate();
        // The form is shown so that the visibility checks and the click on a row work on laid-out
        // widgets.
        h.form->show();
        h.navBar()->itemClicked(QStringLiteral("SettingPlaces"));
        PlacesPage* page = h.placesPage();
        QVERIFY(page->isVisible());
        auto* view = page->findChild<QTableView*>(QStringLiteral("PlacesEditView"));
        // Clicks the centre of row 1, the Canteen, which loads it into the page's edit fields.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(1, 0)).center());
        QCOMPARE(page->findChild<QLineEdit*>(QStringLiteral("PlaceName"))->text(),
                 QStringLiteral("Canteen"));
        // The final check expects 10 as the Canteen's Day 7 open hour, so this field has to be the
        // one the page saves to that entry.
        page->findChild<QSpinBox*>(QStringLiteral("SpinEdit25"))->setValue(10);
        QTest::keyClicks(page->findChild<QLineEdit*>(QStringLiteral("PlaceComment")),
                         QStringLiteral("by the lift"));
        // Earlier messages are cleared so the check after the save sees only the errors raised by
        // leaving the page, saving or exiting.
        h.messages.clear();

        // Leaving the page must already have stored the edits in the places list before Save
        // writes the file; index 1 is the Canteen.
        if (way == QLatin1String("page")) {
            h.navBar()->itemClicked(QStringLiteral("Todos"));
            QVERIFY(!page->isVisible());
            QVERIFY(h.workspace.placesList().findCaption("Canteen"));
            QCOMPARE(h.workspace.placesList()[1].note, std::string("by the lift"));
        }
        if (way == QLatin1String("exit"))
            h.form->findChild<QAction*>(QStringLiteral("muExit"))->trigger();
        else
            h.form->findChild<QAction*>(QStringLiteral("muSave"))->trigger();

        QVERIFY2(h.messages.errors.isEmpty(), qPrintable(h.messages.errors.join('\n')));
        const QByteArray saved = readFile(placesPath());
        QVERIFY2(saved.contains("<Place Name=\"Canteen\" Comments=\"by the lift\""),
                 saved.constData());
        QVERIFY2(saved.contains("<Open Day=\"7\" OpenHour=\"10\" OpenMinute=\"0\" "
                                "CloseHour=\"14\""),
                 saved.constData());
        // The Office, which was never touched, has to be written back unchanged.
        QVERIFY(saved.contains("<Place Name=\"Office\" Comments=\"3rd floor\""));
    }

    // No formCreate here: installing a page named ListTasksGroupBox is enough to move the selector
    // into it.
    void selectorMovesToAJobsPageInstalledLater() {
        Harness h;
        auto* jobs = new QGroupBox(QStringLiteral("Jobs"));
        jobs->setObjectName(QStringLiteral("ListTasksGroupBox"));
        h.form->installPage(jobs);
        QCOMPARE(h.placeSelector()->parentWidget(), jobs);
    }
};

QTEST_MAIN(MainFormPlacesTest)
#include "main_form_places_test.moc"
