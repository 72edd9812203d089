// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/main_form_harness.h"
#include "ui/calendar/diary_page.h"
#include "ui/calendar/month_calendar.h"
#include "ui/shell/main_form.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace kelvaro;

namespace {

// Today is Sunday 13 December 2026.
const QDate today(2026, 12, 13);
const QDate yesterday(2026, 12, 12);
const QString todayFile = QStringLiteral("dat/diary/2026/12/13");
const QString yesterdayFile = QStringLiteral("dat/diary/2026/12/12");

bool hasPureBlue(const QImage& image, const QRect& area) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) == QColor(0, 0, 255))
                return true;
    return false;
}

// The days whose numbers are drawn bold and blue, as a person sees the calendar.
QList<QDate> blueDays(MonthCalendar* calendar) {
    const QImage image = calendar->grab().toImage();
    QList<QDate> days;
    for (QDate day = calendar->firstShownDate(); days.size() < 50 && day.isValid();
         day = day.addDays(1)) {
        const QRect cell = calendar->dayRect(day);
        if (cell.isEmpty())
            break;
        if (hasPureBlue(image, cell))
            days << day;
    }
    return days;
}

void clickDay(MonthCalendar* calendar, const QDate& day) {
    QTest::mouseClick(calendar, Qt::LeftButton, {}, calendar->dayRect(day).center());
}

} // namespace

class DiaryPageTest final : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testing::FreshHome> home_;
    std::unique_ptr<testing::MainFormHarness> h_;

    DiaryPage* page() const { return h_->diaryPage(); }
    MonthCalendar* navigator() const { return page()->diaryDateNavigator(); }
    QPlainTextEdit* memo() const { return page()->diaryMemo(); }

    void start() {
        h_ = std::make_unique<testing::MainFormHarness>(LocalDateTime{2026, 12, 13, 21, 0, 0});
        h_->form->formCreate();
        h_->form->show();
        h_->form->showPage(QStringLiteral("ListAnuGroupBox"));
    }

private slots:
    void init() {
        home_ = std::make_unique<testing::FreshHome>(testing::FreshHome::Start::Again);
        QVERIFY(home_->isReady());
    }

    void cleanup() {
        h_.reset();
        home_.reset();
    }

    // The headings are checked against the days under them in the calendar's own test.
    void theMonthGridStartsOnMonday() {
        MonthCalendar calendar;
        calendar.resize(300, 330);
        calendar.setSelectedDate(today);
        QCOMPARE(calendar.firstShownDate(), QDate(2026, 11, 30)); // a Monday
        QCOMPARE(calendar.firstShownDate().dayOfWeek(), 1);
        // A month that starts on a Monday starts the grid itself.
        calendar.setSelectedDate(QDate(2027, 3, 14));
        QCOMPARE(calendar.firstShownDate(), QDate(2027, 3, 1));
        QCOMPARE(calendar.dateAt(calendar.dayRect(QDate(2027, 3, 31)).center()),
                 QDate(2027, 3, 31));
        QVERIFY(calendar.dayRect(QDate(2027, 5, 1)).isEmpty());
    }

    void theKeyboardAndTheMouseChooseDays() {
        MonthCalendar calendar;
        calendar.resize(300, 330);
        calendar.setSelectedDate(QDate(2026, 12, 31));
        QSignalSpy chosen(&calendar, &MonthCalendar::clicked);
        const std::pair<Qt::Key, QDate> keys[] = {
            {Qt::Key_Right, QDate(2027, 1, 1)},     {Qt::Key_Left, QDate(2026, 12, 31)},
            {Qt::Key_Up, QDate(2026, 12, 24)},      {Qt::Key_Down, QDate(2026, 12, 31)},
            {Qt::Key_PageDown, QDate(2027, 1, 31)}, {Qt::Key_PageDown, QDate(2027, 2, 28)},
            {Qt::Key_PageUp, QDate(2027, 1, 28)},   {Qt::Key_Home, QDate(2027, 1, 1)},
            {Qt::Key_End, QDate(2027, 1, 31)}};
        for (const auto& [key, expected] : keys) {
            QTest::keyClick(&calendar, key);
            QCOMPARE(calendar.selectedDate(), expected);
            QCOMPARE(chosen.takeLast().at(0).toDate(), expected);
            QCOMPARE(calendar.shownMonth(), expected.month());
        }
        // A greyed day of the next month is chosen and its month shown.
        clickDay(&calendar, QDate(2027, 2, 3));
        QCOMPARE(chosen.takeLast().at(0).toDate(), QDate(2027, 2, 3));
        QCOMPARE(calendar.shownMonth(), 2);
        // The arrows beside the title only turn the month.
        QTest::mouseClick(calendar.findChild<QWidget*>(QStringLiteral("NextMonth")),
                          Qt::LeftButton);
        QCOMPARE(calendar.shownMonth(), 3);
        QCOMPARE(calendar.selectedDate(), QDate(2027, 2, 3));
        QVERIFY(chosen.isEmpty());
    }

    void theOwnerIsAskedForEveryDayAtEveryPaint() {
        MonthCalendar calendar;
        calendar.resize(300, 330);
        calendar.setSelectedDate(today);
        QSet<QDate> pages{QDate(2026, 12, 1), QDate(2026, 12, 25)};
        int asked = 0;
        calendar.setDayLookup([&](const QDate& day) {
            ++asked;
            return DayLook{pages.contains(day), QStringLiteral("初五"), false};
        });
        QCOMPARE(blueDays(&calendar), (QList<QDate>{QDate(2026, 12, 1), QDate(2026, 12, 25)}));
        QCOMPARE(asked, 42);
        pages.remove(QDate(2026, 12, 1));
        pages.insert(QDate(2027, 1, 2)); // a greyed day of the next month
        QCOMPARE(blueDays(&calendar), (QList<QDate>{QDate(2026, 12, 25), QDate(2027, 1, 2)}));
        QCOMPARE(asked, 84);
    }

    void thePageHoldsItsParts() {
        start();
        QCOMPARE(navigator()->objectName(), QStringLiteral("DiaryDateNavigator"));
        QCOMPARE(navigator()->parent(), page());
        QCOMPARE(memo()->objectName(), QStringLiteral("DiaryMemo"));
        QCOMPARE(page()->title(), QStringLiteral("Diary Keeping"));
    }

    // An evening with the diary, click by click as a person does it.
    void pagesAreStoredOnSwitchingAndOnClosing() {
        QVERIFY(QDir().rmdir(QStringLiteral("dat/diary"))); // a first start without a diary
        start();
        QVERIFY2(h_->messages.errors.isEmpty(), qPrintable(h_->messages.errors.join('|')));
        QCOMPARE(memo()->toPlainText(), QString()); // never the design-time text
        QCOMPARE(navigator()->selectedDate(), today);
        QCOMPARE(blueDays(navigator()), QList<QDate>{});

        QTest::keyClicks(memo(), QStringLiteral("Snow at last."));
        QTest::keyClick(memo(), Qt::Key_Return);
        memo()->insertPlainText(QStringLiteral("下雪了")); // typed through an input method
        clickDay(navigator(), yesterday);
        QCOMPARE(testing::readFile(todayFile), QByteArray("Snow at last.\r\n下雪了"));
        QCOMPARE(memo()->toPlainText(), QString());
        QCOMPARE(blueDays(navigator()), QList<QDate>{today});

        clickDay(navigator(), today);
        QCOMPARE(memo()->toPlainText(), QStringLiteral("Snow at last.\n下雪了"));

        // The day shown again: nothing stored, nothing read.
        QVERIFY(testing::writeFile(todayFile, "edited elsewhere"));
        memo()->setPlainText(QStringLiteral("typed"));
        clickDay(navigator(), today);
        QCOMPARE(memo()->toPlainText(), QStringLiteral("typed"));
        QCOMPARE(testing::readFile(todayFile), QByteArray("edited elsewhere"));

        // Blank: the file goes, the folders stay, the number is plain again.
        memo()->setPlainText(QStringLiteral("   \n\n\t "));
        clickDay(navigator(), yesterday);
        QVERIFY(!QFile::exists(todayFile));
        QVERIFY(QDir(QStringLiteral("dat/diary/2026/12")).exists());
        QCOMPARE(blueDays(navigator()), QList<QDate>{});

        // Closing stores the page shown; the page stays where it is.
        memo()->setPlainText(QStringLiteral("Written late"));
        QVERIFY(h_->form->saveAll());
        QCOMPARE(testing::readFile(yesterdayFile), QByteArray("Written late"));
        QCOMPARE(navigator()->selectedDate(), yesterday);
        memo()->setPlainText(QStringLiteral("\n"));
        h_->form->formClose();
        QVERIFY(!QFile::exists(yesterdayFile));
        QVERIFY(h_->messages.errors.isEmpty());
    }

    void typingIsStoredWhenItRests() {
        start();
        QTimer* timer = page()->autosaveTimer();
        QTest::keyClicks(memo(), QStringLiteral("Half a page"));
        QVERIFY(timer->isActive());
        QVERIFY(!QFile::exists(todayFile));
        timer->setInterval(0);
        QTRY_COMPARE(testing::readFile(todayFile), QByteArray("Half a page"));
        QCOMPARE(blueDays(navigator()), QList<QDate>{today});
        // Showing another day's page is no typing.
        clickDay(navigator(), yesterday);
        QVERIFY(!timer->isActive());
    }

    // Whatever cannot be stored stays on screen under its date, and is said once.
    void aPageThatCannotBeStoredKeepsItsTextAndDate() {
        testing::FreshHome::settings().setValue(QStringLiteral("General/Code Page"),
                                                QStringLiteral("GBK"));
        start();
        QTest::keyClicks(memo(), QStringLiteral("Party "));
        memo()->insertPlainText(QStringLiteral("🎉")); // from the emoji picker
        QTimer* timer = page()->autosaveTimer();
        timer->setInterval(0);
        QTRY_COMPARE(h_->messages.errors.size(), 1);
        QVERIFY(h_->messages.errors[0].contains(todayFile));
        QVERIFY(h_->messages.errors[0].contains(QStringLiteral("U+1F389")));
        QTest::keyClicks(memo(), QStringLiteral("!"));
        QTest::qWait(50);
        QCOMPARE(h_->messages.errors.size(), 1); // the same failure is not shown at every pause

        clickDay(navigator(), yesterday);
        QCOMPARE(h_->messages.errors.size(), 2);
        QCOMPARE(navigator()->selectedDate(), today);
        QCOMPARE(memo()->toPlainText(), QStringLiteral("Party 🎉!"));
        QVERIFY(!QFile::exists(todayFile));

        // Something in the way of the folders: named, and the text still kept.
        QVERIFY(testing::writeFile(QStringLiteral("dat/diary/2026"), "in the way"));
        memo()->setPlainText(QStringLiteral("Party!"));
        clickDay(navigator(), yesterday);
        QCOMPARE(h_->messages.errors.size(), 3);
        QVERIFY(h_->messages.errors[2].contains(todayFile));
        QCOMPARE(memo()->toPlainText(), QStringLiteral("Party!"));
        QCOMPARE(navigator()->selectedDate(), today);

        QVERIFY(QFile::remove(QStringLiteral("dat/diary/2026")));
        clickDay(navigator(), yesterday);
        QCOMPARE(testing::readFile(todayFile), QByteArray("Party!"));
    }

    // A page whose file cannot be read is left as it is: what is typed on its day is kept
    // beside it, the user hears of it once, and the day shows it again.
    void aPageThatCannotBeReadKeepsWhatIsTypedBesideIt() {
        testing::FreshHome::settings().setValue(QStringLiteral("General/Code Page"),
                                                QStringLiteral("GBK"));
        QVERIFY(QDir().mkpath(QStringLiteral("dat/diary/2026/12")));
        const QByteArray utf8("Written elsewhere: 今天");
        const QByteArray cut("Rain \x81");
        QVERIFY(testing::writeFile(todayFile, utf8));
        QVERIFY(testing::writeFile(yesterdayFile, cut));
        const QString todaySide = todayFile + QStringLiteral(".unsaved");
        const QString yesterdaySide = yesterdayFile + QStringLiteral(".unsaved");

        // Today's failure is told by the start, naming both files, and not again by the page.
        start();
        QCOMPARE(h_->messages.errors.size(), 1);
        QVERIFY(h_->messages.errors[0].contains(todayFile));
        QVERIFY(h_->messages.errors[0].contains(todaySide));
        QVERIFY(!memo()->isReadOnly());
        QTest::keyClicks(memo(), QStringLiteral("Kept aside"));
        page()->autosaveTimer()->setInterval(0);
        QTRY_COMPARE(testing::readFile(todaySide), QByteArray("Kept aside"));

        // Another such day, chosen: told once, typed on, left, and chosen again.
        clickDay(navigator(), yesterday);
        QCOMPARE(navigator()->selectedDate(), yesterday);
        QCOMPARE(h_->messages.errors.size(), 2);
        QVERIFY(h_->messages.errors[1].contains(yesterdayFile));
        QVERIFY(h_->messages.errors[1].contains(yesterdaySide));
        QCOMPARE(memo()->toPlainText(), QString());
        memo()->setPlainText(QStringLiteral("Also kept"));
        clickDay(navigator(), today);
        QCOMPARE(memo()->toPlainText(), QStringLiteral("Kept aside"));
        clickDay(navigator(), yesterday);
        QCOMPARE(memo()->toPlainText(), QStringLiteral("Also kept"));
        QCOMPARE(h_->messages.errors.size(), 2);

        h_->form->formClose();
        QCOMPARE(h_->messages.errors.size(), 2);
        QCOMPARE(testing::readFile(todayFile), utf8);
        QCOMPARE(testing::readFile(yesterdayFile), cut);
        QCOMPARE(testing::readFile(todaySide), QByteArray("Kept aside"));
        QCOMPARE(testing::readFile(yesterdaySide), QByteArray("Also kept"));
    }

    // Where neither the page nor its side file reads, there is nowhere to keep typing.
    void aPageWhoseSideFileFailsTooIsShownAsSuchAndLeftAlone() {
        testing::FreshHome::settings().setValue(QStringLiteral("General/Code Page"),
                                                QStringLiteral("GBK"));
        QVERIFY(QDir().mkpath(QStringLiteral("dat/diary/2026/12")));
        const QByteArray utf8("Written elsewhere: 今天");
        const QString todaySide = todayFile + QStringLiteral(".unsaved");
        QVERIFY(testing::writeFile(todayFile, utf8));
        QVERIFY(testing::writeFile(todaySide, utf8));
        start();
        QCOMPARE(h_->messages.errors.size(), 1);
        QVERIFY(h_->messages.errors[0].contains(todayFile));
        QVERIFY(memo()->isReadOnly());
        QVERIFY(!memo()->placeholderText().isEmpty());
        clickDay(navigator(), yesterday);
        QVERIFY(!memo()->isReadOnly());
        h_->form->formClose();
        QCOMPARE(testing::readFile(todayFile), utf8);
        QCOMPARE(testing::readFile(todaySide), utf8);
    }

    // The data folder deleted while the program runs: the first store of the page, when typing
    // rests or another day is chosen, brings it back with the page in it, and says so once
    // instead of failing to write.
    void aStoreAfterTheFolderWentBringsItBack_data() {
        QTest::addColumn<bool>("switching");
        QTest::newRow("typing rests") << false;
        QTest::newRow("another day chosen") << true;
    }

    void aStoreAfterTheFolderWentBringsItBack() {
        QFETCH(bool, switching);
        start();
        const QString folder = QDir::cleanPath(home_->path(QStringLiteral("work")));
        QVERIFY(QDir(folder).removeRecursively());
        QTest::keyClicks(memo(), QStringLiteral("Written after the folder went"));
        if (switching) {
            clickDay(navigator(), yesterday);
            QCOMPARE(navigator()->selectedDate(), yesterday);
        } else {
            page()->autosaveTimer()->setInterval(0);
        }
        const QString pageFile = home_->path(QStringLiteral("work/") + todayFile);
        QTRY_COMPARE(testing::readFile(pageFile), QByteArray("Written after the folder went"));
        QVERIFY2(h_->messages.errors.isEmpty(), qPrintable(h_->messages.errors.join('|')));
        QCOMPARE(h_->messages.informations.size(), 1);
        QVERIFY(
            h_->messages.informations[0].contains(QLatin1Char('"') + folder + QLatin1Char('"')));
    }

    // A folder that cannot be made again (a file stands in its place) is named by the save
    // the first pause starts, and not again at every pause after it.
    void aFolderThatCannotComeBackIsNamedOnceWhileTyping() {
        start();
        const QString folder = QDir::cleanPath(home_->path(QStringLiteral("work")));
        QVERIFY(QDir(folder).removeRecursively());
        QVERIFY(testing::writeFile(folder, "a file in its place"));
        QTimer* timer = page()->autosaveTimer();
        timer->setInterval(0);
        QTest::keyClicks(memo(), QStringLiteral("First pause"));
        QTRY_COMPARE(h_->messages.errors.size(), 1);
        QTest::keyClicks(memo(), QStringLiteral(", second pause"));
        QTRY_VERIFY(!timer->isActive());
        QCOMPARE(h_->messages.errors.size(), 1);
        QCOMPARE(memo()->toPlainText(), QStringLiteral("First pause, second pause"));
    }
};

QTEST_MAIN(DiaryPageTest)
#include "diary_page_test.moc"
