// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/schedule/appointment_store.h"
#include "schedule_page_fixture.h"
#include "ui/schedule/reminder_alarm.h"
#include "ui/schedule/reminder_center.h"
#include "ui/schedule/reminder_window.h"

#include <QAction>
#include <QDialog>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <filesystem>

using namespace kelvaro;
using namespace kelvaro::testing;

// The appointments page's files (iCalendar out and in, a damaged database) and its
// reminders, missed at the start, due later, snoozed and opened.
class ScheduleFilesAndRemindersTest final : public SchedulePageFixture {
    Q_OBJECT

private slots:
    // Each test gets a fresh home from the fixture and leaves it afterwards.
    void init() { enterHome(); }
    void cleanup() { leaveHome(); }

    void appointmentsGoOutToAnICalendarFileAndComeBackWithoutTwins() {
        start();
        const QList<QAction*> fileActions =
            h_->form->findChild<QMenu*>(QStringLiteral("muFile"))->actions();
        // The index of the named action in the File menu, or -1 when it is not there.
        auto position = [&](const char* name) {
            for (int i = 0; i < fileActions.size(); ++i)
                if (fileActions[i]->objectName() == QLatin1String(name))
                    return i;
            return -1;
        };
        // Between Save and Exit, like the other things done with files.
        QVERIFY(position("muSave") >= 0);
        // Import comes after Save and before Exit, and Export right after Import.
        QVERIFY(position("muImportAppointments") > position("muSave"));
        QVERIFY(position("muImportAppointments") < position("muExit"));
        QCOMPARE(position("muExportAppointments"), position("muImportAppointments") + 1);

        // Kept is a single appointment, Lost a daily one of three occurrences, so the round trip
        // carries a recurrence rule.
        const std::string kept = store().add(appointment("Kept", at(today, 8), at(today, 9)));
        const std::string lost =
            store().add(appointment("Lost", at(today, 10), at(today, 11), "FREQ=DAILY;COUNT=3"));
        // The exported file lies in the test's home folder.
        const QString file = home_->path(QStringLiteral("out.ics"));
        // Through the menu, as a person exports and imports, the file dialogs answered.
        h_->messages.nextFile = file;
        // Exports both appointments to the file the harness answers the dialog with.
        h_->form->findChild<QAction*>(QStringLiteral("muExportAppointments"))->trigger();
        QVERIFY(QFile::exists(file));
        // Lost is removed and the page reloaded, so only Kept's occurrence shows.
        store().remove(lost);
        page()->appointmentsLoaded();
        navigate("Schedules");
        QCOMPARE(view()->occurrences().size(), std::size_t(1));

        // The import's file dialog is answered by the harness as well.
        h_->form->findChild<QAction*>(QStringLiteral("muImportAppointments"))->trigger();
        QCOMPARE(h_->messages.fileDialogs, (QStringList{QStringLiteral("Export Appointments"),
                                                        QStringLiteral("Import Appointments")}));
        // Kept matches what is already stored and is left alone; only Lost is added, so no
        // appointment appears twice.
        QCOMPARE(h_->messages.informations,
                 QStringList{QStringLiteral("1 imported. 1 already here were left as they are.")});
        QCOMPARE(store().appointments().size(), std::size_t(2));
        // Lost comes back under the same id and still recurs.
        QVERIFY(store().find(lost) && store().find(lost)->recurs());
        QCOMPARE(view()->occurrences().size(), std::size_t(2)); // shown at once
        QVERIFY(store().find(kept));
    }

    void aFileThatFailsToLoadTakesNoImport() {
        // The database is damaged before the program starts, so loading it fails.
        QVERIFY(testing::writeFile(QStringLiteral("dat/sched.db"), "damaged"));
        start();
        const QString file = home_->path(QStringLiteral("in.ics"));
        // A minimal valid iCalendar file with one event, so a refusal comes from the failed load
        // and not from the file.
        QVERIFY(testing::writeFile(file, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\n"
                                         "BEGIN:VEVENT\r\nUID:a@b\r\nDTSTAMP:20261213T000000Z\r\n"
                                         "DTSTART:20261213T100000\r\nDTEND:20261213T110000\r\n"
                                         "SUMMARY:x\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"));
        // Cleared so the load's own error at start does not count below.
        h_->messages.clear();
        h_->messages.nextFile = file;
        h_->form->findChild<QAction*>(QStringLiteral("muImportAppointments"))->trigger();
        // Exactly one error, the refusal, and no information about an import.
        QCOMPARE(h_->messages.errors.size(), 1);
        QVERIFY2(h_->messages.errors.first().startsWith(
                     QStringLiteral("The appointments cannot be changed in this run: ")),
                 qPrintable(h_->messages.errors.first()));
        QVERIFY(h_->messages.informations.isEmpty());
        QVERIFY(store().appointments().empty());
        // The damaged file is left byte for byte as it was.
        QCOMPARE(testing::readFile(QStringLiteral("dat/sched.db")), QByteArray("damaged"));
    }

    void remindersMissedBeforeTheStartShowTogetherAndTheNextOnesWhenTheyFallDue() {
        {
            // This store is closed at the end of the block, before the program starts and opens
            // the same file.
            AppointmentStore before(std::filesystem::path("dat/sched.db"));
            before.load();
            Appointment missed = appointment("Dentist", at(today, 9), at(today, 10));
            missed.reminder = true;
            missed.reminderMinutes = 15; // due 08:45, while the program was not running
            before.add(missed);
            Appointment later = appointment("Call", at(today, 11), at(today, 11, 30));
            later.reminder = true;
            later.reminderMinutes = 30; // due 10:30
            before.add(later);
            Appointment silent = appointment("Lunch", at(today, 10), at(today, 11));
            // Without a reminder, Lunch must never show.
            before.add(silent);
        }
        // Reminders due after 08:00 and before the start count as missed.
        testing::FreshHome::settings().setValue(QStringLiteral("Schedule/RemindersShownUpTo"),
                                                QStringLiteral("2026-12-13 08:00"));
        // Starting at 09:30: the Dentist, due 08:45, falls between 08:00 and the start and is
        // missed; the Call, due 10:30, is still to come.
        h_ = std::make_unique<testing::MainFormHarness>(LocalDateTime{2026, 12, 13, 9, 30, 0});
        h_->form->formCreate();
        QVERIFY(h_->messages.errors.isEmpty());

        // The missed one in our own window, whatever notification service runs.
        auto* window = h_->form->findChild<ReminderWindow*>();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        // Only the Dentist: the Call is not due yet and Lunch has no reminder.
        QCOMPARE(window->list()->count(), 1);
        QVERIFY(window->list()->item(0)->text().endsWith(QStringLiteral("09:00 Dentist")));

        QList<QPair<QStringList, bool>> shown;
        ReminderAlarm* alarm = h_->reminders()->alarm();
        // From here on, due reminders are recorded with their missed flag instead of shown.
        alarm->setShow([&](const std::vector<DueReminder>& due, bool missed) {
            QStringList subjects;
            for (const DueReminder& d : due)
                subjects << QString::fromStdString(d.occurrence.fields.subject);
            shown << qMakePair(subjects, missed);
        });
        // The timer is set for the Call.
        QVERIFY(alarm->timer()->isActive());
        // A minute before its time, nothing is due.
        h_->clock.set({2026, 12, 13, 10, 29, 0});
        alarm->check();
        QVERIFY(shown.isEmpty());
        h_->clock.set({2026, 12, 13, 10, 30, 0});
        alarm->check();
        // The Call shows alone, and not as missed, since it fell due while the program ran.
        QCOMPARE(shown, (QList<QPair<QStringList, bool>>{{QStringList{"Call"}, false}}));
        QVERIFY(!alarm->timer()->isActive()); // none left
        // The stored moment advances to the Call's due time, so a restart would not list it again.
        QCOMPARE(testing::FreshHome::settings()
                     .value(QStringLiteral("Schedule/RemindersShownUpTo"))
                     .toString(),
                 QStringLiteral("2026-12-13 10:30"));

        // A new appointment with a reminder sets the alarm again.
        Appointment added = appointment("Tea", at(today, 16), at(today, 17));
        added.reminder = true;
        store().add(added);
        page()->appointmentsLoaded();
        // Reloading the page sets the timer again for Tea, which is still to come.
        QVERIFY(alarm->timer()->isActive());
    }

    // "Snooze 5 minutes" shows the reminder again five minutes on, through the one timer;
    // "Open" brings the appointment's day to the Schedules page.
    void aReminderIsSnoozedOrOpenedFromItsWindow() {
        {
            AppointmentStore before(std::filesystem::path("dat/sched.db"));
            before.load();
            Appointment missed = appointment("Dentist", at(today, 9), at(today, 10));
            missed.reminder = true;
            // Due 08:45, so missed by the 09:30 start below.
            missed.reminderMinutes = 15;
            before.add(missed);
        }
        testing::FreshHome::settings().setValue(QStringLiteral("Schedule/RemindersShownUpTo"),
                                                QStringLiteral("2026-12-13 08:00"));
        h_ = std::make_unique<testing::MainFormHarness>(LocalDateTime{2026, 12, 13, 9, 30, 0});
        h_->form->formCreate();
        ReminderWindow* window = h_->reminders()->window();
        QVERIFY(window && window->isVisible());
        ReminderAlarm* alarm = h_->reminders()->alarm();
        QVERIFY(!alarm->timer()->isActive()); // nothing more is due today

        // Snoozing hides the window and hands the reminder to the alarm's timer.
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("SnoozeReminder")),
                          Qt::LeftButton);
        QVERIFY(!window->isVisible());
        QCOMPARE(alarm->snoozed().size(), std::size_t(1));
        QVERIFY(alarm->timer()->isActive());
        // At most five minutes, with a second's slack for time passed since the click.
        QVERIFY(alarm->timer()->remainingTime() <= 5 * 60 * 1000 + 1000);
        // At 09:34 the snooze, which runs until 09:35, has not run out.
        h_->clock.set({2026, 12, 13, 9, 34, 0});
        alarm->check();
        QVERIFY(!window->isVisible());
        h_->clock.set({2026, 12, 13, 9, 35, 0});
        alarm->check(); // no notification service here: our own window again
        QVERIFY(window->isVisible());
        QCOMPARE(window->list()->count(), 1);
        // Shown again, it is no longer snoozed.
        QVERIFY(alarm->snoozed().empty());

        // Another page first, so the switch Open makes can be seen.
        h_->form->showPage(QStringLiteral("ListTodoGroupBox"));
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("OpenReminder")),
                          Qt::LeftButton);
        QCOMPARE(h_->form->visiblePage(), QStringLiteral("SchedulerGroupBox"));
        // The Schedules page shows the appointment's day.
        QCOMPARE(page()->date(), QDate(2026, 12, 13));
        QVERIFY(!window->isVisible());
        // The appointment itself is open, to be looked at.
        auto* dialog = h_->form->findChild<QDialog*>(QStringLiteral("AppointmentDialog"));
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        // Closed so no dialog stays open into the next test.
        dialog->reject();
    }

    // Snoozed at 07:09 for five minutes, the program ends and starts again: the reminder
    // comes back in the window of missed ones when its time passed meanwhile, or from the
    // alarm when it is still to come.
    void aSnoozeOutlivesARestart_data() {
        QTest::addColumn<int>("restartMinute"); // past 07:00
        QTest::addColumn<bool>("listedAtStart");
        // Snoozed at 07:09 until 07:14: a start at 07:15 finds that time passed.
        QTest::newRow("started again after the snooze ran out") << 15 << true;
        // A start at 07:12 comes before 07:14, so the alarm shows it later.
        QTest::newRow("started again before it ran out") << 12 << false;
    }
    void aSnoozeOutlivesARestart() {
        QFETCH(int, restartMinute);
        QFETCH(bool, listedAtStart);
        {
            AppointmentStore before(std::filesystem::path("dat/sched.db"));
            before.load();
            Appointment standup = appointment("Standup", at(today, 7, 10), at(today, 7, 20));
            standup.reminder = true;
            standup.reminderMinutes = 1; // due 07:09
            before.add(standup);
        }
        // Only reminders due after 07:00 count as missed at the first start.
        testing::FreshHome::settings().setValue(QStringLiteral("Schedule/RemindersShownUpTo"),
                                                QStringLiteral("2026-12-13 07:00"));
        // Started at 07:09, the reminder's due time, so it is listed as missed at once.
        h_ = std::make_unique<testing::MainFormHarness>(LocalDateTime{2026, 12, 13, 7, 9, 0});
        h_->form->formCreate();
        ReminderWindow* window = h_->reminders()->window();
        QVERIFY(window && window->isVisible());
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("SnoozeReminder")),
                          Qt::LeftButton);
        QCOMPARE(h_->reminders()->alarm()->snoozed().size(), std::size_t(1));
        // Ending the run keeps the snooze for the next start.
        h_.reset();

        h_ = std::make_unique<testing::MainFormHarness>(
            LocalDateTime{2026, 12, 13, 7, restartMinute, 0});
        h_->form->formCreate();
        QVERIFY(h_->messages.errors.isEmpty());
        window = h_->reminders()->window();
        // A window exists and shows only when the snooze had run out before the restart.
        QCOMPARE(window && window->isVisible(), listedAtStart);
        ReminderAlarm* alarm = h_->reminders()->alarm();
        if (listedAtStart) {
            QCOMPARE(window->list()->count(), 1);
            QVERIFY(window->list()->item(0)->text().endsWith(QStringLiteral("07:10 Standup")));
            // Listed as missed, the snooze is used up.
            QVERIFY(alarm->snoozed().empty());
            return;
        }
        QStringList shown;
        alarm->setShow([&](const std::vector<DueReminder>& due, bool) {
            for (const DueReminder& d : due)
                shown << QString::fromStdString(d.occurrence.fields.subject);
        });
        // The timer waits for the snooze's end at 07:14.
        QVERIFY(alarm->timer()->isActive());
        h_->clock.set({2026, 12, 13, 7, 14, 0});
        alarm->check();
        QCOMPARE(shown, QStringList{QStringLiteral("Standup")});
        QVERIFY(alarm->snoozed().empty());
        // Shown, it is not kept for yet another start.
        h_.reset();
        // At 07:30 the snooze is gone, so nothing is listed.
        h_ = std::make_unique<testing::MainFormHarness>(LocalDateTime{2026, 12, 13, 7, 30, 0});
        h_->form->formCreate();
        QVERIFY(!h_->reminders()->window());
    }

    // A first run that ends before any reminder is due still leaves the moment it began
    // from, so a reminder due between that run and the next start is listed then.
    void aShortFirstRunStillLeavesWhereTheRemindersStood() {
        {
            AppointmentStore before(std::filesystem::path("dat/sched.db"));
            before.load();
            Appointment call = appointment("Call", at(today, 9, 30), at(today, 10));
            call.reminder = true;
            call.reminderMinutes = 20; // due 09:10
            before.add(call);
        }
        // No moment is stored before the first run.
        QVERIFY(!testing::FreshHome::settings().contains(
            QStringLiteral("Schedule/RemindersShownUpTo")));
        h_ = std::make_unique<testing::MainFormHarness>(LocalDateTime{2026, 12, 13, 9, 0, 0});
        h_->form->formCreate();
        // Nothing is due by 09:00, so no window.
        QVERIFY(!h_->reminders()->window());
        // The run ends at 09:05, still before the reminder's 09:10.
        h_->clock.set({2026, 12, 13, 9, 5, 0});
        h_.reset(); // ends before 09:10

        // Started at 09:40: the Call, due 09:10, fell between the runs and is listed as missed.
        h_ = std::make_unique<testing::MainFormHarness>(LocalDateTime{2026, 12, 13, 9, 40, 0});
        h_->form->formCreate();
        ReminderWindow* window = h_->reminders()->window();
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->list()->count(), 1);
        QVERIFY(window->list()->item(0)->text().endsWith(QStringLiteral("09:30 Call")));
    }
    // While the appointments file cannot be read, a snooze of one of its appointments is
    // kept for a start that reads it.
    void aSnoozeOfAnAppointmentThatDidNotLoadIsKept() {
        // A damaged database, so the snoozed appointment cannot be found at start.
        QVERIFY(testing::writeFile(QStringLiteral("dat/sched.db"), "damaged"));
        {
            QSettings settings = testing::FreshHome::settings();
            // A snooze as a previous run would leave it, keyed by appointment id and occurrence,
            // ending at 09:50.
            settings.beginWriteArray(QStringLiteral("Schedule/SnoozedReminders"), 1);
            settings.setArrayIndex(0);
            settings.setValue(QStringLiteral("Appointment"), QStringLiteral("dentist@home"));
            settings.setValue(QStringLiteral("Occurrence"), QStringLiteral("2026-12-13 10:00"));
            settings.setValue(QStringLiteral("Until"), QStringLiteral("2026-12-13 09:50"));
            settings.endArray();
        }
        // Started at 09:55, after the snooze ran out.
        h_ = std::make_unique<testing::MainFormHarness>(LocalDateTime{2026, 12, 13, 9, 55, 0});
        h_->form->formCreate();
        QCOMPARE(h_->messages.errors.size(), 1); // the file, named once
        // Its appointment did not load, so the snooze does not reach the alarm.
        QVERIFY(h_->reminders()->alarm()->snoozed().empty());
        // Ending this run must not drop the stored entry.
        h_.reset();

        QSettings settings = testing::FreshHome::settings();
        // The entry is still there, with all three values unchanged.
        QCOMPARE(settings.beginReadArray(QStringLiteral("Schedule/SnoozedReminders")), 1);
        settings.setArrayIndex(0);
        QCOMPARE(settings.value(QStringLiteral("Appointment")).toString(),
                 QStringLiteral("dentist@home"));
        QCOMPARE(settings.value(QStringLiteral("Occurrence")).toString(),
                 QStringLiteral("2026-12-13 10:00"));
        QCOMPARE(settings.value(QStringLiteral("Until")).toString(),
                 QStringLiteral("2026-12-13 09:50"));
        settings.endArray();
    }
};

// QTEST_MAIN runs the private slots with init and cleanup around each; the moc include builds the
// Q_OBJECT class defined in this source file.
QTEST_MAIN(ScheduleFilesAndRemindersTest)
#include "schedule_files_and_reminders_test.moc"
