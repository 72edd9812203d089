// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/calendar/anniversary_list.h"
#include "support/main_form_harness.h"
#include "ui/calendar/anniversary_page.h"
#include "ui/calendar/lunar_today_label.h"
#include "ui/shell/nav_bar.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <memory>

using namespace kelvaro;

namespace {

// Today is 2004-01-21, the last day of lunar 2003.
struct Harness : testing::MainFormHarness {
    Harness() : MainFormHarness({2004, 1, 21, 9, 30, 0}) {}
};

const QString anuFile = QStringLiteral("dat/AnuDate.lst");

} // namespace

// The anniversaries and reminders inside the main window: loaded at start-up, refreshed on
// every edit, saved with everything else.
class CalendarMainFormTest final : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testing::FreshHome> home_;

private slots:
    void init() {
        home_ = std::make_unique<testing::FreshHome>(testing::FreshHome::Start::Again);
        QVERIFY(home_->isReady());
    }

    void cleanup() { home_.reset(); }

    void startUpLoadsTheListAndTheReminders() {
        QVERIFY(testing::writeFile(anuFile,
                                   "L:1-1:Spring festival\r\nS:1-26:Trip\r\nS:1-27:Too far\r\n"));
        Harness h;
        h.form->formCreate();
        QVERIFY2(h.messages.errors.isEmpty(), qPrintable(h.messages.errors.join('|')));

        // The page is built when first asked for, with the rows the start-up loaded.
        auto* view =
            h.anniversaryPage()->findChild<QTableView*>(QStringLiteral("AnuEditView"));
        QVERIFY(view);
        QCOMPARE(view->model()->rowCount(), 3);
        QCOMPARE(h.workspace.reminderLines(),
                 (std::vector<std::string>{"Tomorrow is Spring festival", "5 days later is Trip"}));
        auto* label = h.form->findChild<LunarTodayLabel*>(QStringLiteral("LunarTodayLabel"));
        QVERIFY(label);
        QCOMPARE(label->parent()->objectName(), QStringLiteral("ListAnuGroupBox"));
        QCOMPARE(h.lunarTodayText(), LunarTodayLabel::textFor(h.clock.now()));

        // Adding on the page refreshes the reminders at once; saving writes it.
        h.form->findChild<QLineEdit*>(QStringLiteral("AnuNameEdit"))->setText("Today's party");
        h.form->findChild<QComboBox*>(QStringLiteral("AnuFromDayCB"))->setCurrentIndex(20);
        QTest::mouseClick(h.form->findChild<QPushButton*>(QStringLiteral("AddAnuBtn")),
                          Qt::LeftButton);
        QCOMPARE(h.workspace.reminderLines().back(), std::string("Today is Today's party"));
        QVERIFY(h.form->saveAll());
        QCOMPARE(testing::readFile(anuFile),
                 QByteArray("L:1-1:Spring festival\r\nS:1-26:Trip\r\nS:1-27:Too "
                            "far\r\nS:1-21:Today's party\r\n"));
    }

    void missingFileIsReportedAndCreatedBySave() {
        QVERIFY(QFile::remove(anuFile));
        Harness h;
        h.form->formCreate();
        QCOMPARE(h.messages.errors.size(), 1);
        QVERIFY2(h.messages.errors.first().startsWith(
                     QStringLiteral("Cannot open file \"dat/AnuDate.lst\".")),
                 qPrintable(h.messages.errors.first()));
        QVERIFY(h.workspace.reminderLines().empty());
        QCOMPARE(h.lunarTodayText(), LunarTodayLabel::textFor(h.clock.now()));
        QVERIFY(h.form->saveAll());
        QCOMPARE(testing::readFile(anuFile), QByteArray());
    }

    // A name typed on Setting Calendar and not added reaches the file with the save, with
    // the page shown (Save) or left for another page.
    void aTypedNameReachesTheFile_data() {
        QTest::addColumn<bool>("pageLeft");
        QTest::newRow("Save with the page shown") << false;
        QTest::newRow("another page, then Save") << true;
    }
    void aTypedNameReachesTheFile() {
        QFETCH(bool, pageLeft);
        QVERIFY(testing::writeFile(anuFile, "S:3-15:Wedding day\r\n"));
        Harness h;
        h.form->formCreate();
        h.form->show();
        h.navBar()->itemClicked(QStringLiteral("SettingAnu"));
        AnniversaryPage* page = h.anniversaryPage();
        QVERIFY(page->isVisible());
        page->findChild<QComboBox*>(QStringLiteral("AnuFromMonthCB"))->setCurrentIndex(6);
        page->findChild<QComboBox*>(QStringLiteral("AnuFromDayCB"))->setCurrentIndex(3);
        QTest::keyClicks(page->findChild<QLineEdit*>(QStringLiteral("AnuNameEdit")),
                         QStringLiteral("Moving day"));
        if (pageLeft)
            h.navBar()->itemClicked(QStringLiteral("Todos"));
        QVERIFY(h.form->saveAll());
        QVERIFY2(h.messages.errors.isEmpty(), qPrintable(h.messages.errors.join('|')));
        QCOMPARE(testing::readFile(anuFile),
                 QByteArray("S:3-15:Wedding day\r\nS:7-4:Moving day\r\n"));
    }

    void unreadableFileSurvivesTheSave() {
        const QByteArray unreadable("S:3-15:Wedding \xff\xfe day\r\n");
        QVERIFY(testing::writeFile(anuFile, unreadable));
        Harness h;
        h.form->formCreate();
        QCOMPARE(h.messages.errors.size(), 1);
        QCOMPARE(h.anniversaryPage()
                     ->findChild<QTableView*>(QStringLiteral("AnuEditView"))
                     ->model()
                     ->rowCount(),
                 0);
        QVERIFY(h.form->saveAll());
        QCOMPARE(testing::readFile(anuFile), unreadable);
    }

    // Today's page is loaded at the start whether or not its page is ever shown: a blank page
    // on disk is one the store rule deletes, and the save applies the rule to it.
    void aBlankDiaryPageGoesAtTheSaveThoughNeverShown() {
        const QString page = QStringLiteral("dat/diary/2004/1/21");
        QVERIFY(QDir().mkpath(QStringLiteral("dat/diary/2004/1")));
        QVERIFY(testing::writeFile(page, " \r\n\t\r\n"));
        QVERIFY(testing::writeFile(QStringLiteral("dat/diary/2004/1/20"), "Rain.\r\n"));
        Harness h;
        h.form->formCreate();
        h.form->findChild<QAction*>(QStringLiteral("muSave"))->trigger();
        QVERIFY(!QFile::exists(page));
        QCOMPARE(testing::readFile(QStringLiteral("dat/diary/2004/1/20")), QByteArray("Rain.\r\n"));
        QVERIFY(h.messages.errors.isEmpty());
    }
};

QTEST_MAIN(CalendarMainFormTest)
#include "calendar_main_form_test.moc"
