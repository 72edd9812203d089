// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/recording_message_service.h"
#include "ui/schedule/appointment_dialog.h"
#include "ui/schedule/recurrence_dialog.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

// Registers LocalDateTime with Qt's meta-type system so it can be a column of test data.
Q_DECLARE_METATYPE(kelvaro::LocalDateTime)

using namespace kelvaro;

namespace {

// The indexes of the pattern list.
enum Pattern { Daily, Weekly, Monthly, Yearly, LunarMonthly, LunarYearly };

// Seconds are always zero, and the hour and minute default to midnight.
LocalDateTime at(int year, int month, int day, int hour = 0, int minute = 0) {
    return {year, month, day, hour, minute, 0};
}

// The end is one hour after the start, made by raising the hour field alone. The tests start at
// hour 9, so the end stays within the day.
AppointmentFields timed(const LocalDateTime& start) {
    AppointmentFields fields;
    fields.subject = "Tea with grandmother";
    fields.start = start;
    fields.end = start;
    fields.end.hour += 1;
    return fields;
}

// Clicks Ok on the first button box, so the dialog's own accept path runs and any errors go to
// messages_.
void clickOk(QDialog& dialog) {
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
}

} // namespace

// The appointment dialog and its recurrence dialog on their own, as a person fills them in.
class AppointmentDialogsTest final : public QObject {
    Q_OBJECT

private:
    // Records the dialogs' messages. All test functions share it, and init empties it before each
    // one.
    RecordingMessageService messages_;

    // Builds a dialog from the default recurrence for the start.
    std::unique_ptr<RecurrenceDialog> recurrenceDialog(const LocalDateTime& start) {
        return std::make_unique<RecurrenceDialog>(RecurrenceDialog::defaultFor(start), start, false,
                                                  messages_);
    }

    // Sets the frequency list by index, so the Pattern enum's order must match the order of the
    // list's items.
    void choose(RecurrenceDialog& dialog, Pattern pattern) {
        dialog.findChild<QComboBox*>(QStringLiteral("FrequencyCombo"))->setCurrentIndex(pattern);
    }

private slots:
    // Qt Test calls init before each test function, so errors from one test do not leak into the
    // next.
    void init() { messages_.clear(); }

    // 2026-12-24 is lunar 11-16, 2025-07-25 the first day of the leap sixth month of 2025
    // (闰六月初一), as the published Chinese calendars give them.
    void aLunarPatternRepeatsTheStartsLunarDate_data() {
        // Each row gives a start, a pattern index and the expected rule text. BYMONTH=6L names the
        // leap sixth month, and every lunar rule here ends with SKIP=BACKWARD.
        QTest::addColumn<LocalDateTime>("start");
        QTest::addColumn<int>("pattern");
        QTest::addColumn<QString>("rule");
        QTest::newRow("lunar yearly from 24 December 2026 is the 16th of the 11th month")
            << at(2026, 12, 24, 9) << int(LunarYearly)
            << QStringLiteral("RSCALE=CHINESE;FREQ=YEARLY;BYMONTHDAY=16;BYMONTH=11;SKIP=BACKWARD");
        QTest::newRow("lunar yearly from a day of a leap month is in the leap month")
            << at(2025, 7, 25, 9) << int(LunarYearly)
            << QStringLiteral("RSCALE=CHINESE;FREQ=YEARLY;BYMONTHDAY=1;BYMONTH=6L;SKIP=BACKWARD");
        QTest::newRow("lunar monthly from 24 December 2026 is the 16th")
            << at(2026, 12, 24, 9) << int(LunarMonthly)
            << QStringLiteral("RSCALE=CHINESE;FREQ=MONTHLY;BYMONTHDAY=16;SKIP=BACKWARD");
        // A start at 23:30 must still take the lunar date of its own solar day, not the next
        // day's.
        QTest::newRow("a start late in the evening keeps its own date")
            << at(2026, 12, 24, 23, 30) << int(LunarYearly)
            << QStringLiteral("RSCALE=CHINESE;FREQ=YEARLY;BYMONTHDAY=16;BYMONTH=11;SKIP=BACKWARD");
    }

    void aLunarPatternRepeatsTheStartsLunarDate() {
        QFETCH(LocalDateTime, start);
        QFETCH(int, pattern);
        QFETCH(QString, rule);
        auto dialog = recurrenceDialog(start);
        choose(*dialog, Pattern(pattern));
        clickOk(*dialog);
        // Accepting must record no errors, and the rule is compared as text.
        QVERIFY2(messages_.errors.isEmpty(), qPrintable(messages_.errors.join('|')));
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(QString::fromStdString(dialog->rule()), rule);
    }

    void switchingBackToASolarPatternGivesTheSolarDateAgain() {
        auto dialog = recurrenceDialog(at(2026, 12, 24, 9));
        // DayOfMonthSpin shows the day in the chosen calendar, so while a lunar pattern is chosen
        // it holds the start's lunar day, 16.
        auto* day = dialog->findChild<QSpinBox*>(QStringLiteral("DayOfMonthSpin"));
        choose(*dialog, LunarYearly);
        QCOMPARE(day->value(), 16);
        choose(*dialog, LunarMonthly); // still lunar: the day stays
        QCOMPARE(day->value(), 16);
        // Leaving the lunar patterns puts back the solar day 24 and month 12.
        choose(*dialog, Yearly);
        QCOMPARE(QString::fromStdString(dialog->rule()),
                 QStringLiteral("FREQ=YEARLY;BYMONTHDAY=24;BYMONTH=12"));

        // A day the person chose comes back too, not the start's.
        choose(*dialog, Monthly);
        // -1 is written as BYMONTHDAY=-1. The dialog keeps this solar choice while the lunar day
        // is shown and restores it afterwards.
        day->setValue(-1);
        choose(*dialog, LunarMonthly);
        QCOMPARE(day->value(), 16);
        choose(*dialog, Monthly);
        QCOMPARE(QString::fromStdString(dialog->rule()),
                 QStringLiteral("FREQ=MONTHLY;BYMONTHDAY=-1"));
    }

    void aLunarPatternGivenToTheDialogKeepsItsOwnDate() {
        // The given recurrence is lunar yearly on the 15th of the 8th month, which differs from
        // the start's lunar date. The dialog must keep it rather than recompute it from the start.
        Recurrence midAutumn = RecurrenceDialog::defaultFor(at(2026, 12, 24));
        midAutumn.frequency = Recurrence::Frequency::LunarYearly;
        midAutumn.month = 8;
        midAutumn.dayOfMonth = 15;
        RecurrenceDialog dialog(midAutumn, at(2026, 12, 24), true, messages_);
        QCOMPARE(
            QString::fromStdString(dialog.rule()),
            QStringLiteral("RSCALE=CHINESE;FREQ=YEARLY;BYMONTHDAY=15;BYMONTH=8;SKIP=BACKWARD"));
        // Leaving the lunar calendar takes the start's solar date.
        choose(dialog, Monthly);
        QCOMPARE(QString::fromStdString(dialog.rule()),
                 QStringLiteral("FREQ=MONTHLY;BYMONTHDAY=24"));
    }

    void aLunarPatternSaysUpToWhichYearItIsShown() {
        auto dialog = recurrenceDialog(at(2026, 12, 24, 9));
        auto* limit = dialog->findChild<QLabel*>(QStringLiteral("LunarLimitLabel"));
        QVERIFY(limit);
        // The notice names the last year for which lunar dates are known.
        QCOMPARE(limit->text(), QStringLiteral("Lunar dates are known up to 2049; the series is "
                                               "shown until then."));
        for (Pattern pattern : {Daily, Weekly, Monthly, Yearly, LunarMonthly, LunarYearly}) {
            choose(*dialog, pattern);
            // isVisibleTo is used because the dialog is never shown; the label must be visible
            // only for the two lunar patterns.
            QCOMPARE(limit->isVisibleTo(dialog.get()),
                     pattern == LunarMonthly || pattern == LunarYearly);
        }
    }

    void aLongReminderComesBackUnchanged_data() {
        QTest::addColumn<int>("minutes");
        // 43200 minutes is 30 × 24 × 60, and 525600 is 365 × 24 × 60.
        QTest::newRow("thirty days") << 43200;
        QTest::newRow("a year, the longest the store keeps") << 525600;
    }

    void aLongReminderComesBackUnchanged() {
        QFETCH(int, minutes);
        AppointmentFields fields = timed(at(2026, 12, 24, 9));
        fields.reminder = true;
        fields.reminderMinutes = minutes;
        AppointmentDialog dialog(fields, false, messages_);
        clickOk(dialog);
        QVERIFY2(messages_.errors.isEmpty(), qPrintable(messages_.errors.join('|')));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The reminder's minutes must come back unchanged after the dialog is accepted.
        QCOMPARE(dialog.fields().reminderMinutes, minutes);
    }

    void theRuleIsShownInWordsAndTheDialogKeepsItsWidth_data() {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("words");
        // Each row gives a stored rule and the words its label shows: a lunar leap-month rule with
        // an end, and a rule the dialog cannot describe, which gets the fallback text.
        QTest::newRow("a lunar rule in a leap month with an end")
            << QStringLiteral("RSCALE=CHINESE;FREQ=YEARLY;BYMONTHDAY=1;BYMONTH=6L;SKIP=BACKWARD;"
                              "UNTIL=20491231")
            << QStringLiteral("Every year on the 1st of the 6th leap lunar month (闰六月初一; in a "
                              "year without that leap month, 六月初一) until 31 December 2049");
        QTest::newRow("a long rule from another program")
            << QStringLiteral("FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1;BYMONTH=1,2,3,4,5,6,7,"
                              "8,9,10,11,12;"
                              "BYHOUR=9,10,11,12,13,14,15,16,17;BYMINUTE=0,15,30,45;WKST=SU")
            << QStringLiteral("Repeats by a rule Kelvaro cannot describe");
    }

    void theRuleIsShownInWordsAndTheDialogKeepsItsWidth() {
        QFETCH(QString, rule);
        QFETCH(QString, words);
        const AppointmentFields fields = timed(at(2025, 7, 25, 9));
        // A dialog offered no rule is the reference. The dialog showing the rule's words must be
        // no wider than it and need no wider a minimum size.
        AppointmentDialog plain(fields, false, messages_);
        plain.offerRecurrence({});
        plain.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plain));

        AppointmentDialog dialog(fields, false, messages_);
        dialog.offerRecurrence(rule.toStdString());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY2(dialog.width() <= plain.width(),
                 qPrintable(QStringLiteral("%1 > %2").arg(dialog.width()).arg(plain.width())));
        QVERIFY(dialog.minimumSizeHint().width() <= plain.minimumSizeHint().width());
        auto* label = dialog.findChild<QLabel*>(QStringLiteral("RecurrenceLabel"));
        QVERIFY(label->isVisible());
        QCOMPARE(label->text(), words);
        // The tooltip begins with the rule's first 40 characters and is at most 160 characters
        // long, whatever the length of the rule.
        QVERIFY(label->toolTip().startsWith(rule.left(40)));
        QVERIFY(label->toolTip().size() <= 160);
        QCOMPARE(QString::fromStdString(dialog.rule()), rule); // shown, not changed
    }

    void theWordsFollowThePatternAndTheStart() {
        AppointmentDialog dialog(timed(at(2026, 12, 23, 9)), false, messages_); // a Wednesday
        // A weekly rule without a day takes its weekday from the start date, so the words follow
        // the date edit.
        dialog.offerRecurrence("FREQ=WEEKLY");
        auto* label = dialog.findChild<QLabel*>(QStringLiteral("RecurrenceLabel"));
        QCOMPARE(label->text(), QStringLiteral("Every week on Wednesday"));
        dialog.findChild<QDateEdit*>(QStringLiteral("StartDateEdit"))->setDate(QDate(2026, 12, 24));
        QCOMPARE(label->text(), QStringLiteral("Every week on Thursday"));

        // After the click returns, the recurrence dialog is found as a child of the appointment
        // dialog. Accepting lunar yearly there updates the words with the lunar date of the new
        // start.
        dialog.recurrenceButton()->click();
        auto* pattern = dialog.findChild<RecurrenceDialog*>();
        QVERIFY(pattern);
        choose(*pattern, LunarYearly);
        clickOk(*pattern);
        QVERIFY2(messages_.errors.isEmpty(), qPrintable(messages_.errors.join('|')));
        QCOMPARE(label->text(),
                 QStringLiteral("Every year on the 16th of the 11th lunar month (冬月十六)"));
    }
};

QTEST_MAIN(AppointmentDialogsTest)
#include "appointment_dialogs_test.moc"
