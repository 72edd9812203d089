// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/clock.h"
#include "core/calendar/anniversary_list.h"
#include "core/calendar/reminders.h"
#include "core/text/code_page.h"
#include "lists/painted_rows.h"
#include "support/recording_message_service.h"
#include "ui/base/message_service.h"
#include "ui/calendar/anniversary_page.h"
#include "ui/calendar/lunar_today_label.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace kelvaro;

class AnniversaryPageTest : public QObject {
    Q_OBJECT

private:
    // The list the page edits; init() rebuilds it before each test, so tests never see each
    // other's changes.
    AnniversaryList list_;
    // Records the messages the page would show, so tests can count and read its errors.
    RecordingMessageService messages_;
    // The code page of files carried over from a Chinese system.
    CodePage codePage_{"GBK"};
    // The page is made anew in init() for each test.
    std::unique_ptr<AnniversaryPage> page_;
    // Every change the page makes to the rows is checked against Qt's rules for models.
    std::unique_ptr<QAbstractItemModelTester> modelTester_;

    // findChild searches all descendants by object name. A missing widget stops the whole run with
    // qFatal rather than failing later on a null pointer.
    template <class T> T* child(const char* name) {
        T* widget = page_->findChild<T*>(QString::fromLatin1(name));
        if (widget == nullptr) {
            qFatal("no child %s", name);
        }
        return widget;
    }
    QTableView* view() { return child<QTableView>("AnuEditView"); }
    // Reads a cell through the model the table shows, by default its display text.
    QVariant cell(int row, int column, int role = Qt::DisplayRole) {
        return view()->model()->index(row, column).data(role);
    }
    // Whether the rows are striped as the user sees them (with no row selected).
    QString stripingFault() {
        // Stripes can only be checked on a painted window, so the page is shown and awaited first.
        // The selection is cleared because a selected row's highlight would hide its stripe.
        page_->show();
        if (!QTest::qWaitForWindowExposed(page_.get()))
            return QStringLiteral("the page was never shown");
        view()->clearSelection();
        for (int column = 0; column < 3; ++column)
            if (QString fault = testing::stripingFault(view(), column, rowCount());
                !fault.isEmpty())
                return QStringLiteral("column %1: ").arg(column) + fault;
        return {};
    }
    // The row's icon is rendered at 16x16 so icons of different rows can be compared as images.
    QImage image(int row) {
        return cell(row, 0, Qt::DecorationRole).value<QIcon>().pixmap(16, 16).toImage();
    }
    int rowCount() { return view()->model()->rowCount(); }
    QStringList rowTexts(int row) {
        return {cell(row, 0).toString(), cell(row, 1).toString(), cell(row, 2).toString()};
    }

private slots:
    void init() {
        list_ = AnniversaryList();
        // The rows are two solar anniversaries (true) and one lunar one (false), which the later
        // tests rely on for row counts and icons.
        list_.append({true, 3, 15, "Wedding day"});
        list_.append({false, 12, 8, "Laba"});
        list_.append({true, 10, 1, "National day"});
        messages_.clear();
        page_ = std::make_unique<AnniversaryPage>(list_, codePage_, messages_);
        // The tester is made after the page so it watches the page's model from the start. QtTest
        // mode turns any breach of the model rules into a failure of the current test.
        modelTester_ = std::make_unique<QAbstractItemModelTester>(
            view()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // This is the size the first test's minimum-size check measures against.
        page_->resize(737, 579);
    }
    void cleanup() {
        // The tester goes first because it refers to the model that belongs to the page.
        modelTester_.reset();
        page_.reset();
    }

    void startsWithTheControlsInTheirFirstState() {
        QCOMPARE(page_->objectName(), QStringLiteral("EditAnuGroupBox"));
        QCOMPARE(page_->title(), QStringLiteral("Setting Calendar"));
        QHeaderView* header = view()->horizontalHeader();
        QCOMPARE(view()->model()->headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("Calendar"));
        QCOMPARE(view()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Date"));
        QCOMPARE(view()->model()->headerData(2, Qt::Horizontal).toString(),
                 QStringLiteral("Events"));
        // The widths, in pixels, of the first two columns.
        QCOMPARE(header->sectionSize(0), 80);
        QCOMPARE(header->sectionSize(1), 70);
        // Rows cannot be edited in the table; every change goes through the controls below it.
        QCOMPARE(view()->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(child<QRadioButton>("AnuUseSolaris")->isChecked());
        QCOMPARE(child<QRadioButton>("AnuUseLunar")->text(), QStringLiteral("Lunar"));
        QCOMPARE(child<QComboBox>("AnuFromMonthCB")->count(), 12);
        QCOMPARE(child<QComboBox>("AnuFromMonthCB")->currentText(), QStringLiteral("1"));
        QCOMPARE(child<QComboBox>("AnuFromDayCB")->count(), 31);
        QCOMPARE(child<QComboBox>("AnuFromDayCB")->itemText(30), QStringLiteral("31"));
        QCOMPARE(child<QPushButton>("AddAnuBtn")->text(), QStringLiteral("Add"));
        QCOMPARE(child<QPushButton>("DeleteAnuBtn")->text(), QStringLiteral("Delete"));
        // The page's minimum size must fit in 737 x 579. On failure the message gives the size it
        // actually needs.
        const QSize needed = page_->minimumSizeHint();
        QVERIFY2(needed.width() <= 737 && needed.height() <= 579,
                 qPrintable(QStringLiteral("%1 x %2").arg(needed.width()).arg(needed.height())));
    }

    void rowsShowKindDateAndNameWithStripes() {
        QCOMPARE(rowCount(), 3);
        // The month is padded to two places with a space, so March 15 shows as " 3/15" and
        // December 8 as "12/ 8".
        QCOMPARE(rowTexts(0), (QStringList{"Solar", " 3/15", "Wedding day"}));
        QCOMPARE(rowTexts(1), (QStringList{"Lunar", "12/ 8", "Laba"}));
        const QImage solar = image(0);
        const QImage lunar = image(1);
        QVERIFY(!solar.isNull() && !lunar.isNull());
        // Solar and lunar rows get different icons. Row 2 is solar, so its icon matches row 0's.
        QVERIFY(solar != lunar);
        QCOMPARE(image(2), solar);

        const QString fault = stripingFault();
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    void addRejectsABlankName_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        QTest::newRow("spaces only") << QStringLiteral("   ");
        // A name made only of whitespace counts as blank, tabs included.
        QTest::newRow("tab and spaces") << QStringLiteral(" \t ");
    }
    void addRejectsABlankName() {
        QFETCH(QString, name);
        page_->show();
        // The window has to be active for the focus check at the end to mean anything.
        QVERIFY(QTest::qWaitForWindowActive(page_.get()));
        // Focus is put on the button first, so the final check shows the page itself returns focus
        // to the name field after refusing.
        child<QPushButton>("AddAnuBtn")->setFocus();
        QSignalSpy changed(page_.get(), &AnniversaryPage::anniversariesChanged);
        child<QLineEdit>("AnuNameEdit")->setText(name);
        QTest::mouseClick(child<QPushButton>("AddAnuBtn"), Qt::LeftButton);
        QCOMPARE(messages_.errors.size(), 1);
        QVERIFY(messages_.errors.first().startsWith(QStringLiteral("Name must be non-empty")));
        QCOMPARE(list_.size(), 3u);
        QCOMPARE(rowCount(), 3);
        QCOMPARE(changed.count(), 0);
        QVERIFY(child<QLineEdit>("AnuNameEdit")->hasFocus());
    }

    void addRefusesANameTheCodePageCannotHoldAndKeepsIt() {
        page_->show();
        auto* nameEdit = child<QLineEdit>("AnuNameEdit");
        // U+1F382 lies outside the GBK code page. The message must name the code point, and the
        // name stays in its field so the user can correct it.
        nameEdit->setText(QStringLiteral("Mum \U0001F382"));
        QTest::mouseClick(child<QPushButton>("AddAnuBtn"), Qt::LeftButton);
        QCOMPARE(messages_.errors.size(), 1);
        QVERIFY2(messages_.errors.first().contains(QStringLiteral("U+1F382")),
                 qPrintable(messages_.errors.first()));
        QCOMPARE(list_.size(), 3u);
        QCOMPARE(rowCount(), 3);
        QCOMPARE(nameEdit->text(), QStringLiteral("Mum \U0001F382"));

        // U+4E2D is in GBK, so this name is added, and the error count stays at the one from
        // before.
        nameEdit->setText(QStringLiteral("Mum \u4E2D"));
        QTest::mouseClick(child<QPushButton>("AddAnuBtn"), Qt::LeftButton);
        QCOMPARE(messages_.errors.size(), 1);
        QCOMPARE(list_.size(), 4u);
    }

    void addAppendsTheChosenAnniversary_data() {
        QTest::addColumn<bool>("byEnter");
        QTest::newRow("button") << false;
        QTest::newRow("enter in the name field") << true;
    }
    void addAppendsTheChosenAnniversary() {
        QFETCH(bool, byEnter);
        QSignalSpy changed(page_.get(), &AnniversaryPage::anniversariesChanged);
        auto* nameEdit = child<QLineEdit>("AnuNameEdit");
        // The blank check ignores spaces, but the stored name keeps them exactly as typed.
        nameEdit->setText(QStringLiteral("  Grandma's birthday "));
        child<QRadioButton>("AnuUseLunar")->setChecked(true);
        // Combo index 1 is month 2 and index 30 is day 31. The lunar choice is stored as false,
        // giving {false, 2, 31, ...}. Day 31 of month 2 is accepted here.
        child<QComboBox>("AnuFromMonthCB")->setCurrentIndex(1);
        child<QComboBox>("AnuFromDayCB")->setCurrentIndex(30);
        if (byEnter) {
            QTest::keyClick(nameEdit, Qt::Key_Return);
        } else {
            QTest::mouseClick(child<QPushButton>("AddAnuBtn"), Qt::LeftButton);
        }
        QVERIFY(messages_.errors.isEmpty());
        QCOMPARE(list_.size(), 4u);
        QVERIFY(list_.at(3) == (AnuListData{false, 2, 31, "  Grandma's birthday "}));
        QCOMPARE(rowTexts(3), (QStringList{"Lunar", " 2/31", "  Grandma's birthday "}));
        const QString fault = stripingFault();
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        // Adding does not clear the name field.
        QCOMPARE(nameEdit->text(), QStringLiteral("  Grandma's birthday "));
        QCOMPARE(changed.count(), 1);
    }

    // ---- a typed name is never dropped without a word

    // A name typed and not added yet is added, as Add adds it, when the page is left; once
    // added it is not added again, and a date chosen alone adds nothing.
    void aTypedNameIsAddedWhenThePageIsLeft() {
        page_->show();
        QSignalSpy changed(page_.get(), &AnniversaryPage::anniversariesChanged);
        child<QRadioButton>("AnuUseLunar")->setChecked(true);
        // Index 4 is month 5 and index 11 is day 12, which is why the stored row reads {false, 5,
        // 12, "Mum"}.
        child<QComboBox>("AnuFromMonthCB")->setCurrentIndex(4);
        child<QComboBox>("AnuFromDayCB")->setCurrentIndex(11);
        QTest::keyClicks(child<QLineEdit>("AnuNameEdit"), QStringLiteral("Mum"));
        // Hiding the page is what adds the typed name here; there is no Add click.
        page_->hide();
        QVERIFY(messages_.errors.isEmpty());
        QCOMPARE(list_.size(), 4u);
        QVERIFY(list_.at(3) == (AnuListData{false, 5, 12, "Mum"}));
        QCOMPARE(rowTexts(3), (QStringList{"Lunar", " 5/12", "Mum"}));
        QCOMPARE(changed.count(), 1);

        // Showing and hiding again does not add the same name twice. Changing only the date
        // afterwards adds nothing either.
        page_->show();
        page_->hide();
        child<QComboBox>("AnuFromDayCB")->setCurrentIndex(12);
        page_->show();
        page_->hide();
        QCOMPARE(list_.size(), 4u);
        QCOMPARE(changed.count(), 1);
    }

    void aNameAddedWithTheButtonIsNotAddedAgainWhenThePageIsLeft() {
        page_->show();
        QTest::keyClicks(child<QLineEdit>("AnuNameEdit"), QStringLiteral("Dad"));
        // After Add the name counts as added, so hiding the page adds nothing more.
        QTest::mouseClick(child<QPushButton>("AddAnuBtn"), Qt::LeftButton);
        page_->hide();
        QCOMPARE(list_.size(), 4u);
        QCOMPARE(rowCount(), 4);
    }

    // A typed name the code page cannot hold is not added when the page is left: the message
    // names the character, and the name stays in its field.
    void aTypedNameTheCodePageCannotHoldIsKeptAndSaidWhenThePageIsLeft() {
        page_->show();
        auto* nameEdit = child<QLineEdit>("AnuNameEdit");
        QTest::keyClicks(nameEdit, QStringLiteral("Cake "));
        // Typed as an input method delivers it: one key event carrying the character.
        QTest::sendKeyEvent(QTest::Press, nameEdit, Qt::Key_unknown, QStringLiteral("\U0001F382"),
                            Qt::NoModifier);
        // Hiding tries to add the name, and the emoji sent just before cannot be held by the code
        // page.
        page_->hide();
        // QTRY_COMPARE keeps polling, since the message may come only after the event loop has
        // run.
        QTRY_COMPARE(messages_.errors.size(), 1);
        QVERIFY2(messages_.errors.first().contains(QStringLiteral("U+1F382")),
                 qPrintable(messages_.errors.first()));
        QCOMPARE(list_.size(), 3u);
        QCOMPARE(nameEdit->text(), QStringLiteral("Cake \U0001F382"));
    }

    // The save adds a typed name too (the page may be shown while it runs): the row is
    // shown and the reminders are told.
    void aSaveAddsTheTypedNameAndThePageShowsIt() {
        page_->show();
        QSignalSpy changed(page_.get(), &AnniversaryPage::anniversariesChanged);
        QTest::keyClicks(child<QLineEdit>("AnuNameEdit"), QStringLiteral("Exam"));
        // This is the list's own call, the one a save makes. It returns true when it added the
        // page's typed name, and false on the second call because that name is already in.
        QVERIFY(list_.addPendingDraft(codePage_));
        QCOMPARE(rowCount(), 4);
        // Untouched controls give a solar date of month 1, day 1, shown as " 1/ 1".
        QCOMPARE(rowTexts(3), (QStringList{"Solar", " 1/ 1", "Exam"}));
        QCOMPARE(changed.count(), 1);
        QVERIFY(!list_.addPendingDraft(codePage_));
    }

    void deleteRemovesTheSelectedRowAndRestripes() {
        QSignalSpy changed(page_.get(), &AnniversaryPage::anniversariesChanged);
        // Removing row 0 ("Wedding day") makes "Laba" the first row, so the stripes have to shift.
        view()->selectRow(0);
        QTest::mouseClick(child<QPushButton>("DeleteAnuBtn"), Qt::LeftButton);
        QCOMPARE(list_.size(), 2u);
        QCOMPARE(list_.at(0).name, std::string("Laba"));
        QCOMPARE(rowTexts(0), (QStringList{"Lunar", "12/ 8", "Laba"}));
        const QString fault = stripingFault();
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QCOMPARE(changed.count(), 1);
    }

    void deleteWithoutSelectionOnlyRefreshes() {
        QSignalSpy changed(page_.get(), &AnniversaryPage::anniversariesChanged);
        view()->clearSelection();
        QTest::mouseClick(child<QPushButton>("DeleteAnuBtn"), Qt::LeftButton);
        QCOMPARE(list_.size(), 3u);
        QCOMPARE(rowCount(), 3);
        // With nothing selected the list stays the same, yet the change signal is still sent once.
        QCOMPARE(changed.count(), 1);
    }

    void lunarTodayLabelShowsTheShortDateAndTheLunarDate() {
        LunarTodayLabel label;
        QCOMPARE(label.objectName(), QStringLiteral("LunarTodayLabel"));
        const LocalDateTime today{2004, 1, 22, 9, 0, 0};
        // The label shows the system locale's short date followed by the lunar date of that day;
        // the expected lunar text starts the lunar year.
        label.showDay(today);
        const QString shortDate =
            QLocale::system().toString(QDate(2004, 1, 22), QLocale::ShortFormat);
        QCOMPARE(label.text(), shortDate + QStringLiteral(" 甲申猴年一月一日"));
        // For 2051 the label has no lunar date and ends with " Unknown date".
        label.showDay(LocalDateTime{2051, 1, 1, 0, 0, 0});
        QVERIFY(label.text().endsWith(QStringLiteral(" Unknown date")));
    }
};

// QTEST_MAIN creates the application object the widgets need. The .moc include is needed because a
// Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(AnniversaryPageTest)
#include "anniversary_page_test.moc"
