// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/main_form_harness.h"
#include "ui/shell/nav_bar.h"
#include "ui/trivia/trivia_page.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <QToolButton>
#include <memory>

using namespace kelvaro;

namespace {

using Harness = testing::MainFormHarness;

// The current place is what the Jobs page's selector shows; these are its places.
QByteArray placesFile() {
    // Four places, each open on all seven days from 0:00 to 23:59; pickPlace below uses the names
    // Office, Away and Garden from this list.
    QByteArray xml = "<TovinPlaces Version=\"1.1\">";
    for (const char* name : {"Home", "Office", "Away", "Garden"}) {
        xml += QByteArray("<Place Name=\"") + name + "\" Comments=\"\">";
        // Days run 1 to 7, so each place gets seven Open elements, 28 in the file.
        for (int day = 1; day <= 7; ++day)
            xml += "<Open Day=\"" + QByteArray::number(day) +
                   "\" OpenHour=\"0\" OpenMinute=\"0\" CloseHour=\"23\" CloseMinute=\"59\"/>";
        xml += "</Place>";
    }
    return xml + "</TovinPlaces>";
}

// The place is picked on the Jobs page's combo by object name; saves then store it under
// General/curPlace, as the save, session-end and destroy tests read back.
void pickPlace(Harness& h, const char* name) {
    h.form->findChild<QComboBox*>(QStringLiteral("TaskPlaceCombo"))->setCurrentText(name);
}

// Each call returns the home's settings store, so reads here see what the form last wrote there.
QSettings storedSettings() {
    return testing::FreshHome::settings();
}

} // namespace

// Tests of the main window's frame, its start from stored settings, navigation, hiding, saving and
// exit; each test gets a fresh home with the places file in it.
class MainFormTest final : public QObject {
    Q_OBJECT

private:
    // Made in init and reset in cleanup, as in the pages test.
    std::unique_ptr<testing::FreshHome> home_;

private slots:
    // The default start of FreshHome is used here, and the places file is written before any
    // harness reads it.
    void init() {
        home_ = std::make_unique<testing::FreshHome>();
        QVERIFY(home_->isReady());
        QVERIFY(testing::writeFile(QStringLiteral("dat/PLACES.xml"), placesFile()));
    }

    void cleanup() { home_.reset(); }

    // Runs without formCreate, so only what the constructor sets up is checked.
    void windowFrame() {
        Harness h;
        QCOMPARE(h.form->windowTitle(), QStringLiteral("Kelvaro 2.0"));
        // A fixed 921 x 600 central area, no maximize button, and minimum size equal to maximum
        // keep the window from being resized.
        QCOMPARE(h.form->centralWidget()->size(), QSize(921, 600));
        QVERIFY(!(h.form->windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(h.form->minimumSize(), h.form->maximumSize());
        // The lambda is called at once to collect the menu bar's titles in their order.
        const QStringList menus = [&] {
            QStringList titles;
            for (QAction* action : h.form->menuBar()->actions())
                titles << action->text();
            return titles;
        }();
        QCOMPARE(menus, (QStringList{"&File", "&Desktop", "&Help"}));
        QCOMPARE(h.form->findChild<QAction*>("muSave")->text(), QStringLiteral("&Save"));
        QCOMPARE(h.form->findChild<QAction*>("muExit")->text(), QStringLiteral("&Exit"));
        QCOMPARE(h.form->findChild<QAction*>("pmShowUI")->text(), QStringLiteral("&Show Kelvaro"));
        QCOMPARE(h.form->findChild<QAction*>("pmExitKelvaro")->text(),
                 QStringLiteral("&Exit Kelvaro"));
        QCOMPARE(h.trayIcon()->toolTip(), QStringLiteral("Kelvaro"));
        for (const QString& name : MainForm::pageNames) {
            QGroupBox* page = h.form->findChild<QGroupBox*>(name);
            QVERIFY2(page, qPrintable(name));
            // Every page shares one rectangle, so pages lie on top of each other and only
            // visibility decides which is seen; 176 + 737 = 913 and 8 + 579 = 587 stay inside the
            // 921 x 600 area.
            QCOMPARE(page->geometry(), QRect(176, 8, 737, 579));
        }
    }

    void firstStartUsesDefaultsAndOpensHelpOnce() {
        {
            // The first harness lives in its own scope so it is destroyed before the second start
            // reads the same settings.
            Harness h;
            h.form->formCreate();
            QVERIFY(h.messages.errors.isEmpty());
            QCOMPARE(h.form->visiblePage(), QStringLiteral("ListTasksGroupBox"));
            QCOMPARE(h.opened.size(), 1);
            QCOMPARE(h.opened.first().fileName(), QStringLiteral("TovinHelp.html"));
            // FirstTime is stored as "0" after the first start; that is why the second harness
            // below opens no help.
            QCOMPARE(storedSettings().value("General/FirstTime").toString(), QStringLiteral("0"));
            // The first call made to the desktop side must be setMainWindow.
            QVERIFY(h.desk.calls.first().startsWith(QStringLiteral("setMainWindow")));
            QVERIFY(h.trayIcon()->isVisible());
            const Settings& s = h.workspace.settings();
            QVERIFY(s.showToDesk && s.showWallPaper && !s.tasksUsePlace);
            QCOMPARE(QString::fromStdString(fontToText(s.font)),
                     QStringLiteral("\"Sans\", 11, [], [clWhite]"));
        }
        Harness second;
        second.form->formCreate();
        QVERIFY(second.opened.isEmpty());
    }

    // The QSettings object goes out of scope before the harness starts, so both values are written
    // before the form reads them.
    void failingStepIsShownAndLaterStepsStillRun() {
        {
            QSettings s = storedSettings();
            s.setValue("General/Seperator Color", "greenish");
            s.setValue("General/ShowToDesk", "0");
        }
        Harness h;
        h.form->formCreate();
        // The bad colour yields exactly this one message, yet ShowToDesk "0" is still read and the
        // Jobs page still shown, so the steps after the failing one run.
        QCOMPARE(h.messages.errors, QStringList{"'greenish' is not a valid integer value."});
        QVERIFY(!h.workspace.settings().showToDesk);
        QCOMPARE(h.form->visiblePage(), QStringLiteral("ListTasksGroupBox"));
        // The help still opens once, since nothing set FirstTime in this home.
        QCOMPARE(h.opened.size(), 1);
    }

    void readsASettingsFileEditedByHand() {
        {
            // The file is written by hand at the path QSettings uses; in its ini format the group
            // General is written as [%General], since [General] names the root section.
            QFile file(storedSettings().fileName());
            QVERIFY(QDir().mkpath(QFileInfo(file).path()));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[%General]\n"
                       "Seperator Color=clRed\n"
                       "Code Page=ISO-8859-1\n"
                       "Font=\"\\\"Arial\\\", 12, [Bold|Italic], [clBlue]\"\n"
                       "ShowWallPaper=0\n"
                       "FirstTime=0\n");
        }
        Harness h;
        h.form->formCreate();
        QVERIFY2(h.messages.errors.isEmpty(), qPrintable(h.messages.errors.join('|')));
        const Settings& s = h.workspace.settings();
        // The colour name clRed must be read into this number, with no error raised.
        QCOMPARE(s.separatorColor, 0x0000FFu);
        QCOMPARE(s.codePage, std::string("ISO-8859-1"));
        QCOMPARE(h.workspace.codePage().name(), std::string("ISO-8859-1"));
        // The font's [Bold|Italic] sets the first two flags, and its clBlue must be read into
        // 0xFF0000.
        QCOMPARE(s.font, (EssayFont{"Arial", 12, true, true, false, false, 0xFF0000}));
        QVERIFY(!s.showWallPaper);
        // FirstTime=0 in the file means no help is opened.
        QVERIFY(h.opened.isEmpty());
    }

    void unknownCodePageIsReported() {
        storedSettings().setValue("General/Code Page", "no-such-charset");
        Harness h;
        h.form->formCreate();
        // An unknown code page gives one message that names it.
        QCOMPARE(h.messages.errors.size(), 1);
        QVERIFY(h.messages.errors.first().contains(QStringLiteral("no-such-charset")));
    }

    void aBadColourAndABadCodePageAreBothReported() {
        storedSettings().setValue("General/Seperator Color", "greenish");
        storedSettings().setValue("General/Code Page", "no-such-charset");
        Harness h;
        h.form->formCreate();
        // Both failures share one message, so errors of the start are gathered and shown together.
        QCOMPARE(h.messages.errors.size(), 1);
        QVERIFY2(h.messages.errors.first().contains(QStringLiteral("'greenish'")) &&
                     h.messages.errors.first().contains(QStringLiteral("no-such-charset")),
                 qPrintable(h.messages.errors.first()));
    }

    // Every file of a missing data folder fails; the user hears it once, each file named.
    void aMissingDataFolderIsOneMessage() {
        // With dat/ gone every data file fails to load; the single message must still name each of
        // the four files.
        QVERIFY(QDir(QStringLiteral("dat")).removeRecursively());
        Harness h;
        h.form->formCreate();
        QCOMPARE(h.messages.errors.size(), 1);
        for (const char* name : {"dat/todo.lst", "dat/PLACES.xml", "dat/done.lst", "dat/AnuDate.lst"})
            QVERIFY2(h.messages.errors.first().contains(QLatin1String(name)),
                     qPrintable(h.messages.errors.first()));
    }

    void saveWritesTheSettings() {
        Harness h;
        h.form->formCreate();
        pickPlace(h, "Office");
        // The font is changed directly on the workspace's settings, so the stored Font text shows
        // [Bold].
        h.workspace.settings().font.bold = true;
        h.form->findChild<QAction*>("muSave")->trigger();
        QSettings s = storedSettings();
        QCOMPARE(s.value("General/curPlace").toString(), QStringLiteral("Office"));
        QCOMPARE(s.value("General/Font").toString(),
                 QStringLiteral("\"Sans\", 11, [Bold], [clWhite]"));
        // The defaults are written as well: ShowToDesk "1" and the separator colour as clLime.
        QCOMPARE(s.value("General/ShowToDesk").toString(), QStringLiteral("1"));
        QCOMPARE(s.value("General/Seperator Color").toString(), QStringLiteral("clLime"));
        // A save keeps the window open.
        QVERIFY(!h.form->isClosed());
    }

    // Two pairs of items share a page: Schedules and SettingSchedule both show SchedulerGroupBox,
    // and TodayReview and PastReview both show TodayReviewGroupBox, each with its own caption.
    void navigationHighlightsAndSwitchesPages_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("caption");
        QTest::newRow("trivia") << "Todos"
                                << "ListTodoGroupBox"
                                << "Trivia";
        QTest::newRow("schedules") << "Schedules"
                                   << "SchedulerGroupBox"
                                   << "Schedules";
        QTest::newRow("jobs") << "Tasks"
                              << "ListTasksGroupBox"
                              << "Jobs";
        QTest::newRow("diary") << "AnuRemind"
                               << "ListAnuGroupBox"
                               << "Diary Keeping";
        QTest::newRow("setting schedules") << "SettingSchedule"
                                           << "SchedulerGroupBox"
                                           << "Setting Schedules";
        QTest::newRow("setting jobs") << "SettingJobs"
                                      << "EditTasksGroupBox"
                                      << "Job Tree";
        QTest::newRow("setting calendar") << "SettingAnu"
                                          << "EditAnuGroupBox"
                                          << "Setting Calendar";
        QTest::newRow("setting places") << "SettingPlaces"
                                        << "EditPlacesGroupBox"
                                        << "Setting Places";
        QTest::newRow("today") << "TodayReview"
                               << "TodayReviewGroupBox"
                               << "Today";
        QTest::newRow("recently") << "PastReview"
                                  << "TodayReviewGroupBox"
                                  << "Recently";
    }

    void navigationHighlightsAndSwitchesPages() {
        QFETCH(QString, item);
        QFETCH(QString, page);
        QFETCH(QString, caption);
        Harness h;
        h.form->formCreate();
        h.form->show();
        NavBar* bar = h.navBar();
        // Read before any click, as the indexes stand after the start.
        QCOMPARE(bar->smallImageIndex("Todos"), 14);
        QCOMPARE(bar->smallImageIndex("Tasks"), 0);

        // Go elsewhere first, so a caption that changes is seen to change.
        bar->findChild<QToolButton*>(item == "PastReview" ? "TodayReview" : "PastReview")->click();
        bar->findChild<QToolButton*>(item)->click();

        QCOMPARE(h.form->visiblePage(), page);
        QCOMPARE(h.form->page(page)->title(), caption);
        for (const QString& other : bar->itemNames())
            QCOMPARE(bar->smallImageIndex(other), other == item ? 13 : 0);
        // Exactly one of the pages in pageNames is visible after the switch.
        int visible = 0;
        for (const QString& name : MainForm::pageNames)
            visible += h.form->page(name)->isVisible() ? 1 : 0;
        QCOMPARE(visible, 1);
    }

    void helpItemKeepsPageAndHighlight() {
        Harness h;
        h.form->formCreate();
        // The help of a first start is cleared so the count below holds only the HelpFile click.
        h.opened.clear();
        h.navBar()->findChild<QToolButton*>("SettingPlaces")->click();
        h.navBar()->findChild<QToolButton*>("HelpFile")->click();
        // HelpFile opens one thing and leaves both the shown page and the SettingPlaces highlight
        // unchanged.
        QCOMPARE(h.opened.size(), 1);
        QCOMPARE(h.form->visiblePage(), QStringLiteral("EditPlacesGroupBox"));
        QCOMPARE(h.navBar()->smallImageIndex("SettingPlaces"), 13);
        QCOMPARE(h.navBar()->smallImageIndex("HelpFile"), 0);
    }

    void groupsCollapseAndExpandWithTheirPictures() {
        Harness h;
        NavBar* bar = h.navBar();
        // Each group's picture pair is image when expanded and image + 1 when collapsed: 0/1, 2/3,
        // 4/5 and 6/7.
        const QList<QPair<QString, int>> groups{
            {"TodaysTasks", 0}, {"Settings", 2}, {"Reviews", 4}, {"Helps", 6}};
        for (const auto& [group, image] : groups) {
            QCOMPARE(bar->largeImageIndex(group), image);
            bar->findChild<QToolButton*>(group)->click();
            QVERIFY(bar->isCollapsed(group));
            QCOMPARE(bar->largeImageIndex(group), image + 1);
            bar->findChild<QToolButton*>(group)->click();
            QCOMPARE(bar->largeImageIndex(group), image);
        }
    }

    void closeBoxAndMinimiseHideTheWindow() {
        Harness h;
        h.form->formCreate();
        h.form->show();
        // Waiting for exposure makes close act on a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(h.form.get()));
        // close returns false: the close is refused and the window is only hidden, with the tray
        // icon left visible.
        QVERIFY(!h.form->close());
        QVERIFY(h.form->isHidden());
        QVERIFY(!h.form->isClosed());
        QVERIFY(h.trayIcon()->isVisible());

        h.form->findChild<QAction*>("pmShowUI")->trigger();
        QVERIFY(h.form->isVisible());
        h.form->showMinimized();
        // QTRY_VERIFY is used because the minimize reaches the form through events, and hiding
        // follows them.
        QTRY_VERIFY(h.form->isHidden());
    }

    void withoutTrayCloseMinimisesInstead() {
        Harness h;
        // Set before formCreate so the start sees no tray.
        h.trayAvailable = false;
        h.form->formCreate();
        h.form->show();
        // Without a tray the close is still refused, but the window minimizes instead of hiding.
        QVERIFY(!h.form->close());
        QVERIFY(!h.form->isHidden());
        QVERIFY(h.form->windowState() & Qt::WindowMinimized);
    }

    void exitSavesDetachesAndEnds() {
        Harness h;
        h.form->formCreate();
        QSignalSpy ended(h.form.get(), &MainForm::exitRequested);
        // Calls from the start are cleared so only the exit's desk calls are compared.
        h.desk.calls.clear();
        h.form->findChild<QAction*>("pmExitKelvaro")->trigger();
        QCOMPARE(ended.size(), 1);
        QVERIFY(h.form->isClosed());
        QVERIFY(!h.trayIcon()->isVisible());
        // On exit the desktop side sees only setDeskHook(0), and the settings are saved with
        // ShowToDesk "1".
        QCOMPARE(h.desk.calls, QStringList{"setDeskHook(0)"});
        QCOMPARE(storedSettings().value("General/ShowToDesk").toString(), QStringLiteral("1"));
    }

    // A read-only folder, a full disk, a missing dat/: what could not be saved is shown in
    // one box, and Exit still ends the program.
    void exitEndsEvenWhenSavingFails_data() {
        // dataFolder picks which place is blocked; named lists what the one error message must
        // mention.
        QTest::addColumn<bool>("dataFolder");
        QTest::addColumn<QStringList>("named");
        QTest::newRow("settings file") << false << QStringList{QStringLiteral("settings")};
        QTest::newRow("data folder")
            << true << QStringList{QStringLiteral("dat/PLACES.xml"), QStringLiteral("dat/AnuDate.lst")};
    }
    void exitEndsEvenWhenSavingFails() {
        QFETCH(bool, dataFolder);
        QFETCH(QStringList, named);
        const QString blocked =
            dataFolder ? QStringLiteral("dat") : storedSettings().fileName();
        Harness h;
        h.form->formCreate();
        // Messages from the start are cleared so only what the exit reports is counted.
        h.messages.clear();
        // A folder in the file's place (or dat/ made unusable) makes every write there fail.
        if (dataFolder) {
            // dat/ is replaced by a plain file named dat, so no path under it can be written.
            QVERIFY(QDir(QStringLiteral("dat")).removeRecursively());
            QVERIFY(testing::writeFile(QStringLiteral("dat"), "not a folder"));
        } else {
            // A folder is made at the settings file's path, so writing the settings fails.
            QFile::remove(blocked);
            QVERIFY(QDir().mkpath(blocked));
        }
        QSignalSpy ended(h.form.get(), &MainForm::exitRequested);
        h.desk.calls.clear();
        h.form->findChild<QAction*>("muExit")->trigger();
        // Exit still emits exitRequested once and closes, with one message and the same single
        // desk call as a clean exit.
        QCOMPARE(ended.size(), 1);
        QVERIFY(h.form->isClosed());
        QCOMPARE(h.messages.errors.size(), 1);
        for (const QString& name : named)
            QVERIFY2(h.messages.errors.first().contains(name), qPrintable(h.messages.errors.first()));
        QCOMPARE(h.desk.calls, QStringList{"setDeskHook(0)"});
        // Only the settings case made a folder outside dat/, so only it is removed here.
        if (!dataFolder)
            QVERIFY(QDir().rmdir(blocked));
    }

    // A data file that exists but does not load is reported once, never overwritten, and
    // what was added meanwhile lands in its side file; Exit still ends the program.
    void exitAfterAFailedLoadEndsAndKeepsTheFile_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArrayList>("kept");
        // Written with the code page set to UTF-8 below; the test expects this load to fail and be
        // reported.
        const QByteArray undecodable("fine\r\nbroken \xC3\x28 here\r\n");
        QTest::newRow("trivia") << "dat/todo.lst" << undecodable
                                << QByteArrayList{"first trivia", "second trivia"};
        QTest::newRow("anniversaries") << "dat/AnuDate.lst" << undecodable
                                       << QByteArrayList{"S:1-2:first", "L:3-4:second"};
        QTest::newRow("places") << "dat/PLACES.xml"
                                << QByteArray("<TovinPlaces Version=\"1.1\"><Place Name=\"A\">")
                                << QByteArrayList{"Name=\"first\"", "Name=\"second\""};
    }
    void exitAfterAFailedLoadEndsAndKeepsTheFile() {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArrayList, kept);
        // The code page is fixed in settings so the load of these bytes does not depend on a
        // default.
        storedSettings().setValue("General/Code Page", "UTF-8");
        QVERIFY(testing::writeFile(file, bytes));
        Harness h;
        h.form->formCreate();
        QCOMPARE(h.messages.errors.size(), 1);
        // The side file's name is the data file's name followed by ".unsaved"; the start's message
        // must name both.
        const QString side = file + QStringLiteral(".unsaved");
        QVERIFY2(h.messages.errors.first().contains(file), qPrintable(h.messages.errors.first()));
        QVERIFY2(h.messages.errors.first().contains(side), qPrintable(h.messages.errors.first()));

        Workspace& data = h.workspace;
        // New entries reach the workspace by each file's own route: trivia through the page's
        // entry field and add button, anniversaries and places straight into the workspace.
        if (file.endsWith(QLatin1String("todo.lst"))) {
            TriviaPage* page = h.triviaPage();
            auto* entry = page->findChild<QLineEdit*>(QStringLiteral("NewTodo"));
            auto* add = page->findChild<QPushButton*>(QStringLiteral("SaveTodoButton"));
            for (const QByteArray& text : kept) {
                entry->setText(QString::fromUtf8(text));
                add->click();
            }
        } else if (file.endsWith(QLatin1String("AnuDate.lst"))) {
            // The side file must then hold "S:1-2:first" and "L:3-4:second", so the true entry is
            // written with S and the false one with L.
            data.anniversaries().append({true, 1, 2, "first"});
            data.anniversaries().append({false, 3, 4, "second"});
        } else {
            data.placesDocument().root().add().setName("first");
            data.placesDocument().root().add().setName("second");
        }
        // Adding entries after the failed load raises no further message.
        QCOMPARE(h.messages.errors.size(), 1);

        QSignalSpy ended(h.form.get(), &MainForm::exitRequested);
        h.form->findChild<QAction*>("muExit")->trigger();
        QCOMPARE(ended.size(), 1);
        QVERIFY(h.form->isClosed());
        QCOMPARE(h.messages.errors.size(), 1);
        // The file that failed to load keeps its bytes exactly, while what was added lands in the
        // side file.
        QCOMPARE(testing::readFile(file), bytes);
        const QByteArray sideBytes = testing::readFile(side);
        for (const QByteArray& text : kept)
            QVERIFY2(sideBytes.contains(text), sideBytes.constData());
    }

    void sessionEndSavesWithoutAsking() {
        Harness h;
        h.form->formCreate();
        QSignalSpy ended(h.form.get(), &MainForm::exitRequested);
        pickPlace(h, "Away");
        // endSession saves and requests the end without any message box; the Away place is stored.
        h.form->endSession();
        QCOMPARE(ended.size(), 1);
        QCOMPARE(storedSettings().value("General/curPlace").toString(), QStringLiteral("Away"));
        QVERIFY(h.messages.errors.isEmpty());
    }

    void destroyingWithoutCloseStillSaves() {
        {
            Harness h;
            h.form->formCreate();
            // The harness is destroyed without a close or exit, yet the place picked is still
            // saved.
            pickPlace(h, "Garden");
        }
        QCOMPARE(storedSettings().value("General/curPlace").toString(), QStringLiteral("Garden"));
    }

    void aboutBox() {
        Harness h;
        h.form->formCreate();
        // The help of a first start is cleared so the list below holds only the dialog's two
        // opens.
        h.opened.clear(); // the help of a first start
        // Made the first time it is asked for, and only then.
        QVERIFY(!h.form->findChild<AboutDialog*>());
        // The dialog is made on the first call only; the same pointer comes back on the second,
        // and it is the form's only AboutDialog child.
        AboutDialog* about = h.form->aboutDialog();
        QCOMPARE(h.form->findChildren<AboutDialog*>(), QList<AboutDialog*>{about});
        QCOMPARE(h.form->aboutDialog(), about);
        QVERIFY(about->isHidden());
        QCOMPARE(about->windowTitle(), QStringLiteral("About Kelvaro"));
        QCOMPARE(about->size(), QSize(377, 148));
        QVERIFY(about->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(about->findChild<QLabel*>("Label3")->text(), QStringLiteral("Kelvaro 2.0"));
        QVERIFY(about->findChild<QLabel*>("Label3")->font().bold());
        // Emitted with empty link text: the dialog opens its own forumPage and supportMail, in
        // that order, whatever the text.
        emit about->findChild<QLabel*>("Label1")->linkActivated(QString());
        emit about->findChild<QLabel*>("Label2")->linkActivated(QString());
        QCOMPARE(h.opened, (QList<QUrl>{AboutDialog::forumPage, AboutDialog::supportMail}));
    }
};

// QTEST_MAIN runs each private slot with init before and cleanup after it.
QTEST_MAIN(MainFormTest)
#include "main_form_test.moc"
