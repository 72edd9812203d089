// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/error.h"
#include "core/schedule/appointment_store.h"
#include "schedule_page_fixture.h"
#include "support/fixed_clock.h"
#include "support/main_form_harness.h"
#include "support/recording_message_service.h"
#include "ui/base/message_service.h"
#include "ui/calendar/month_calendar.h"
#include "ui/schedule/appointment_dialog.h"
#include "ui/schedule/recurrence_dialog.h"
#include "ui/schedule/schedule_page.h"
#include "ui/schedule/schedule_view.h"
#include "ui/shell/nav_bar.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <memory>

// Registering Recurrence with the meta-type system is what lets it be a QTest data column
// (addColumn<Recurrence>) and be read back with QFETCH.
Q_DECLARE_METATYPE(kelvaro::Recurrence)

using namespace kelvaro;
using namespace kelvaro::testing;

// A series on the appointments page: made through the recurrence dialog, moved to another
// time with its deleted occurrences kept, and what the move leaves behind named to the user.
class ScheduleSeriesTest final : public SchedulePageFixture {
    Q_OBJECT

private slots:
    // QTest calls init before and cleanup after every test function, so each one runs between
    // enterHome and leaveHome.
    void init() { enterHome(); }
    void cleanup() { leaveHome(); }

    // Seven daily occurrences less the deleted Tuesday leave six; moving the series an hour later
    // must move the deleted Tuesday with it, or Tuesday would show again at 10:00.
    void aSeriesGivenAnotherTimeKeepsItsDeletedOccurrenceDeleted() {
        start();
        Appointment daily =
            appointment("Standup", at(monday, 9), at(monday, 9, 30), "FREQ=DAILY;COUNT=7");
        daily.deletedOccurrences = {at(monday.addDays(1), 9)};
        const std::string series = store().add(daily);
        navigate("SettingSchedule");
        QCOMPARE(view()->occurrences().size(), std::size_t(6));

        // The queued answer is the index of the choice taken: 1 picks the second, "Open the
        // &series".
        h_->messages.nextAnswers = {1};
        // Wednesday's occurrence is clicked rather than Monday's, so a dialog that starts on
        // Monday shows that the series was opened and not the occurrence.
        doubleClick(onlyRect(series, at(monday.addDays(2), 9)).center());
        letAnswersArrive();
        QCOMPARE(h_->messages.questions.size(), 1);
        QCOMPARE(h_->messages.questions.first().choices,
                 (QStringList{QStringLiteral("Open this &occurrence"),
                              QStringLiteral("Open the &series")}));
        auto* dialog = openBox<AppointmentDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->fields().start, at(monday, 9));
        // Only the times change, so the whole series moves by exactly one hour on the same days.
        dialog->findChild<QTimeEdit*>(QStringLiteral("StartTimeEdit"))->setTime(QTime(10, 0));
        dialog->findChild<QTimeEdit*>(QStringLiteral("EndTimeEdit"))->setTime(QTime(10, 30));
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        QVERIFY2(h_->messages.errors.isEmpty(), qPrintable(h_->messages.errors.join('|')));
        // The moved deleted occurrence still falls on the daily rule, so nothing is reported as
        // removed; the next test covers the case that is.
        QVERIFY(h_->messages.informations.isEmpty());

        const Appointment* changed = store().find(series);
        QVERIFY(changed);
        QCOMPARE(changed->start, at(monday, 10));
        // The deletion is shifted by the same hour as the start: Tuesday 9:00 becomes Tuesday
        // 10:00.
        QCOMPARE(changed->deletedOccurrences,
                 std::vector<LocalDateTime>{at(monday.addDays(1), 10)});
        // Tuesday stays empty; every other day has the standup at its new time.
        QCOMPARE(view()->occurrences().size(), std::size_t(6));
        for (const Occurrence& occurrence : view()->occurrences()) {
            QVERIFY(occurrence.fields.start.day != monday.addDays(1).day());
            QCOMPARE(occurrence.fields.start.hour, 10);
        }
    }

    // A weekly Monday series that starts a week before monday, with the Monday a week after it
    // deleted; moving the start one day later moves that deletion onto a Tuesday, which the
    // Mondays-only rule never produces.
    void aDeletedOccurrenceTheMovedSeriesNoLongerHasIsNamedToTheUser() {
        start();
        Appointment weekly = appointment("Standup", at(monday.addDays(-7), 9),
                                         at(monday.addDays(-7), 9, 30), "FREQ=WEEKLY;BYDAY=MO");
        weekly.deletedOccurrences = {at(monday.addDays(7), 9)};
        const std::string series = store().add(weekly);
        navigate("SettingSchedule");

        h_->messages.nextAnswers = {1};
        // The series started a week earlier, so this week's Monday is an occurrence but not the
        // first one.
        doubleClick(onlyRect(series, at(monday, 9)).center());
        letAnswersArrive();
        auto* dialog = openBox<AppointmentDialog>();
        QVERIFY(dialog);
        // The series starts a day later, on a Tuesday, while its rule still says Mondays.
        dialog->findChild<QDateEdit*>(QStringLiteral("StartDateEdit"))->setDate(monday.addDays(-6));
        dialog->findChild<QDateEdit*>(QStringLiteral("EndDateEdit"))->setDate(monday.addDays(-6));
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        QVERIFY2(h_->messages.errors.isEmpty(), qPrintable(h_->messages.errors.join('|')));
        // The removed deletion is named at its old time, once, in a single information.
        QCOMPARE(h_->messages.informations,
                 QStringList{QStringLiteral(
                     "1 changed occurrence of \"Standup\" no longer falls on the series and was "
                     "removed: Mon 14 Dec 2026 09:00.")});
        // The only deletion was dropped, so the list is left empty.
        QVERIFY(store().find(series)->deletedOccurrences.empty());
    }

    // The default pattern already holds the start's weekday, Monday; checking Wednesday with three
    // occurrences gives Monday, Wednesday and the next Monday.
    void aSeriesIsMadeThroughTheRecurrenceDialog() {
        start();
        navigate("SettingSchedule");
        // Double-clicking an empty slot opens a new appointment that starts at Monday 9:00.
        doubleClick(view()->slotRect(monday, 9).center());
        auto* dialog = openBox<AppointmentDialog>();
        QVERIFY(dialog);
        dialog->findChild<QLineEdit*>(QStringLiteral("SubjectEdit"))->setText("Swim");
        dialog->recurrenceButton()->click();
        auto* pattern = openBox<RecurrenceDialog>();
        QVERIFY(pattern);
        pattern->findChild<QCheckBox*>(QStringLiteral("WeekdayCheck3"))->setChecked(true);
        pattern->findChild<QRadioButton*>(QStringLiteral("EndAfterRadio"))->setChecked(true);
        pattern->findChild<QSpinBox*>(QStringLiteral("CountSpin"))->setValue(3);
        // The recurrence dialog is accepted before the appointment dialog, so the pattern is
        // already set when the appointment is saved.
        pattern->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        QVERIFY2(h_->messages.errors.isEmpty(), qPrintable(h_->messages.errors.join('|')));

        QCOMPARE(store().appointments().size(), std::size_t(1));
        const Appointment& made = store().appointments().front();
        QVERIFY(made.recurs());
        QCOMPARE(view()->occurrences().size(), std::size_t(2)); // Monday and Wednesday
        // Clicking the next Monday in the first date navigator moves the view to the following
        // week, where only the third occurrence is left.
        QTest::mouseClick(page()->dateNavigator(0), Qt::LeftButton, {},
                          page()->dateNavigator(0)->dayRect(monday.addDays(7)).center());
        QCOMPARE(view()->occurrences().size(), std::size_t(1)); // the third and last
        QCOMPARE(view()->occurrences().front().fields.start, at(monday.addDays(7), 9));
    }

    // frequency is the FrequencyCombo index: 1 weekly, 2 monthly, 5 lunar yearly. checks names the
    // buttons to be checked. A dayOfMonth or month of 0 leaves that widget alone, and month is
    // 1-based.
    void theRecurrenceDialogGivesThePatternItsWidgetsShow_data() {
        QTest::addColumn<int>("frequency");
        QTest::addColumn<QStringList>("checks");
        QTest::addColumn<int>("dayOfMonth");
        QTest::addColumn<int>("weekOfMonth"); // index in the list, -1 for by day
        QTest::addColumn<int>("month");
        QTest::addColumn<Recurrence>("expected");

        // The default for a Monday start already holds weekday 1, so checking WeekdayCheck5 gives
        // {1, 5}.
        Recurrence weekly = RecurrenceDialog::defaultFor(at(monday, 9));
        weekly.weekdays = {1, 5};
        weekly.ending = Recurrence::Ending::OnDate;
        weekly.until = std::chrono::year{2027} / 3 / 1;
        QTest::newRow("weekly on Monday and Friday until a date")
            << 1 << QStringList{"WeekdayCheck5", "EndOnRadio"} << 0 << -1 << 0 << weekly;

        Recurrence secondTuesday = RecurrenceDialog::defaultFor(at(monday, 9));
        secondTuesday.frequency = Recurrence::Frequency::Monthly;
        // A WeekOfMonthCombo index of 1 gives week 2, and the WeekdayCombo index 1 set below gives
        // weekday 2.
        secondTuesday.weekOfMonth = 2;
        secondTuesday.weekday = 2;
        QTest::newRow("monthly on the second Tuesday")
            << 2 << QStringList{"ByWeekdayRadio"} << 0 << 1 << 0 << secondTuesday;

        Recurrence midAutumn = RecurrenceDialog::defaultFor(at(monday, 9));
        midAutumn.frequency = Recurrence::Frequency::LunarYearly;
        midAutumn.dayOfMonth = 15;
        // Month 8 is chosen as MonthCombo index 7.
        midAutumn.month = 8;
        QTest::newRow("lunar yearly on the 15th of the 8th month")
            << 5 << QStringList{} << 15 << -1 << 8 << midAutumn;
    }

    void theRecurrenceDialogGivesThePatternItsWidgetsShow() {
        QFETCH(int, frequency);
        QFETCH(QStringList, checks);
        QFETCH(int, dayOfMonth);
        QFETCH(int, weekOfMonth);
        QFETCH(int, month);
        QFETCH(Recurrence, expected);
        testing::MainFormHarness h;
        RecurrenceDialog dialog(RecurrenceDialog::defaultFor(at(monday, 9)), at(monday, 9), false,
                                h.messages);
        dialog.findChild<QComboBox*>(QStringLiteral("FrequencyCombo"))->setCurrentIndex(frequency);
        for (const QString& name : checks)
            dialog.findChild<QAbstractButton*>(name)->setChecked(true);
        // Zero means the row leaves DayOfMonthSpin at its default.
        if (dayOfMonth)
            dialog.findChild<QSpinBox*>(QStringLiteral("DayOfMonthSpin"))->setValue(dayOfMonth);
        if (weekOfMonth >= 0)
            dialog.findChild<QComboBox*>(QStringLiteral("WeekOfMonthCombo"))
                ->setCurrentIndex(weekOfMonth);
        // WeekdayCombo is set only in by-weekday rows; its index 1 matches the expected weekday 2.
        if (weekOfMonth >= 0)
            dialog.findChild<QComboBox*>(QStringLiteral("WeekdayCombo"))->setCurrentIndex(1);
        if (month)
            dialog.findChild<QComboBox*>(QStringLiteral("MonthCombo"))->setCurrentIndex(month - 1);
        // The same until day as the expected pattern is typed in only for rows that end on a date.
        if (expected.ending == Recurrence::Ending::OnDate)
            dialog.findChild<QDateEdit*>(QStringLiteral("UntilDateEdit"))
                ->setDate(QDate(2027, 3, 1));
        // Compared as rules: fields the pattern does not use may hold anything.
        QCOMPARE(QString::fromStdString(toRule(dialog.recurrence(), false)),
                 QString::fromStdString(toRule(expected, false)));
    }
};

QTEST_MAIN(ScheduleSeriesTest)
#include "schedule_series_test.moc"
