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

// Registers Recurrence with Qt's meta-type system so that its values can be held in a QVariant,
// which QSignalSpy arguments and QTest data columns need.
Q_DECLARE_METATYPE(kelvaro::Recurrence)

using namespace kelvaro;
using namespace kelvaro::testing;

// The appointments page inside the main window: its two modes, its views and month
// calendars, and editing through the widgets.
class SchedulePageTest final : public SchedulePageFixture {
    Q_OBJECT

private slots:
    // QTest runs init before each test function and before each data row, so every run starts in
    // its own fresh home and never sees files an earlier test wrote.
    void init() { enterHome(); }
    // leaveHome resets the harness before the home, so the window and its store are gone before
    // the home they read from is torn down.
    void cleanup() { leaveHome(); }

    // The appointments are read once the window is on the screen: however large or damaged
    // their file, the first frame never waits for it, and what the file holds, or why it
    // could not be read, comes with the rest of the start.
    void theAppointmentsFollowTheFirstFrame_data() {
        // Each row runs the whole test once: damaged chooses between plain text in place of the
        // store's file and a real file holding one appointment for today.
        QTest::addColumn<bool>("damaged");
        QTest::newRow("a file with an appointment today") << false;
        QTest::newRow("a damaged file") << true;
    }

    void theAppointmentsFollowTheFirstFrame() {
        QFETCH(bool, damaged);
        if (damaged) {
            // Text that is not a database, so the store's later load has to fail.
            QVERIFY(testing::writeFile(QStringLiteral("dat/sched.db"), "somebody's notes\n"));
        } else {
            // A separate store writes the file before any window exists; its scope ends at the
            // brace, before the harness is made.
            AppointmentStore before(std::filesystem::path("dat/sched.db"));
            before.load();
            before.add(appointment(QStringLiteral("Dentist"), at(today, 15), at(today, 16)));
        }
        h_ = std::make_unique<MainFormHarness>(LocalDateTime{2026, 12, 13, 9, 30, 0});
        // The spy exists before the start begins, so the single startCompleted emitted later from
        // the event loop is counted.
        QSignalSpy completed(h_->form.get(), &MainForm::startCompleted);
        // Only the window is built here; the checks below prove nothing was read yet: the store is
        // still NotLoaded, and no error has come even for the damaged file.
        h_->form->formCreateAroundFirstFrame();
        QCOMPARE(h_->form->visiblePage(), QStringLiteral("ListTasksGroupBox"));
        QCOMPARE(store().state(), AppointmentStore::State::NotLoaded);
        QVERIFY(h_->messages.errors.isEmpty());

        // Showing the window lets the first frame be drawn; QTRY_COMPARE keeps the event loop
        // turning until the deferred start reports completion exactly once.
        h_->form->show();
        QTRY_COMPARE(completed.count(), 1);
        QCOMPARE(h_->form->visiblePage(), QStringLiteral("ListTasksGroupBox"));
        // Schedules is the read-only mode that shows today alone.
        navigate("Schedules");
        if (damaged) {
            // The damaged file gives exactly one error naming the file, and the page turns
            // read-only: the notice shows and no occurrence is drawn.
            QCOMPARE(h_->messages.errors.size(), 1);
            QVERIFY2(h_->messages.errors.first().contains(QStringLiteral("sched.db")),
                     qPrintable(h_->messages.errors.first()));
            QVERIFY(page()->findChild<QLabel*>(QStringLiteral("ReadOnlyNotice"))->isVisible());
            QVERIFY(view()->occurrences().empty());
        } else {
            // The good file gives no errors, and the one appointment of today is in the one-day
            // view.
            QVERIFY2(h_->messages.errors.isEmpty(), qPrintable(h_->messages.errors.join('|')));
            QCOMPARE(view()->occurrences().size(), std::size_t(1));
            QCOMPARE(view()->occurrences().front().fields.subject, std::string("Dentist"));
        }
    }

    void anAppointmentEnteredInTheWeekComesBackAfterARestart() {
        start();
        QVERIFY2(h_->messages.errors.isEmpty(), qPrintable(h_->messages.errors.join('|')));
        // SettingSchedule is the editable week mode; the hidden notice shows that the store
        // loaded.
        navigate("SettingSchedule");
        QVERIFY(page()->findChild<QLabel*>(QStringLiteral("ReadOnlyNotice"))->isHidden());
        // The slot of 10:00 two days before today is empty, so a double-click opens a new
        // appointment prefilled with that hour.
        doubleClick(view()->slotRect(today.addDays(-2), 10).center());
        auto* dialog = openBox<AppointmentDialog>();
        QVERIFY(dialog);
        QVERIFY(!dialog->isReadOnly());
        dialog->findChild<QLineEdit*>(QStringLiteral("SubjectEdit"))->setText("Dentist");
        dialog->findChild<QLineEdit*>(QStringLiteral("LocationEdit"))->setText("Main Street 4");
        // Ok stores the appointment at once: the store and the view hold it before anything is
        // saved.
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(store().appointments().size(), std::size_t(1));
        QCOMPARE(view()->occurrences().size(), std::size_t(1));

        // muSave writes the store; destroying the harness then drops everything held in memory, so
        // the second start has to read the file.
        h_->form->findChild<QAction*>(QStringLiteral("muSave"))->trigger();
        QVERIFY(h_->messages.errors.isEmpty());
        h_.reset();

        start();
        QVERIFY(h_->messages.errors.isEmpty());
        QCOMPARE(store().appointments().size(), std::size_t(1));
        const Appointment& back = store().appointments().front();
        QCOMPARE(back.subject, std::string("Dentist"));
        QCOMPARE(back.location, std::string("Main Street 4"));
        QCOMPARE(back.start, at(today.addDays(-2), 10));
        // One double-clicked row gives a one-hour appointment, 10:00 to 11:00.
        QCOMPARE(back.end, at(today.addDays(-2), 11));
        navigate("SettingSchedule");
        QCOMPARE(view()->occurrences().size(), std::size_t(1));
    }

    void aFileThatFailsToLoadIsSaidAndLeftAloneWhileTheStartGoesOn() {
        // The exact bytes are kept to prove at the end that the file was never written over.
        const QByteArray damaged("not a database, but somebody's notes\n");
        QVERIFY(testing::writeFile(QStringLiteral("dat/sched.db"), damaged));
        start();
        // One error naming the file, yet the start goes on and ends on the task list.
        QCOMPARE(h_->messages.errors.size(), 1);
        QVERIFY2(h_->messages.errors.first().contains(QStringLiteral("sched.db")),
                 qPrintable(h_->messages.errors.first()));
        QCOMPARE(h_->form->visiblePage(), QStringLiteral("ListTasksGroupBox"));

        navigate("SettingSchedule");
        QVERIFY(page()->isReadOnly());
        QVERIFY(page()->findChild<QLabel*>(QStringLiteral("ReadOnlyNotice"))->isVisible());
        doubleClick(view()->slotRect(today, 10).center());
        // In read-only mode a double-click on an empty slot opens no dialog.
        QVERIFY(!openBox<AppointmentDialog>());

        // Clearing the recorded errors lets the check after saveAll see only what the save
        // reported.
        h_->messages.clear();
        QVERIFY(h_->form->saveAll());
        QVERIFY(h_->messages.errors.isEmpty());
        // saveAll succeeds while the file still holds its damaged bytes: a store that failed to
        // load is left untouched.
        QCOMPARE(testing::readFile(QStringLiteral("dat/sched.db")), damaged);
    }

    void schedulesShowsTodayAloneAndReadOnlyWhateverWasShownBefore() {
        start();
        navigate("SettingSchedule");
        const QDate elsewhere(2027, 2, 17);
        // The calendar at index 2 shows the month two after today's; clicking one of its days
        // moves the page date there and the week to that day's Monday.
        QTest::mouseClick(page()->dateNavigator(2), Qt::LeftButton, {},
                          page()->dateNavigator(2)->dayRect(elsewhere).center());
        QCOMPARE(page()->date(), elsewhere);
        QCOMPARE(view()->firstDay(), QDate(2027, 2, 15));
        QCOMPARE(view()->dayCount(), 7);

        // Schedules drops any earlier date and shows today alone, one day, read-only.
        navigate("Schedules");
        QCOMPARE(page()->title(), QStringLiteral("Schedules"));
        QCOMPARE(h_->form->visiblePage(), QStringLiteral("SchedulerGroupBox"));
        QCOMPARE(view()->firstDay(), today);
        QCOMPARE(view()->dayCount(), 1);
        QVERIFY(page()->isReadOnly());
        QVERIFY(view()->isReadOnly());
    }

    void settingSchedulesAfterSchedulesShowsTheWeekOfTodayEditable() {
        start();
        navigate("Schedules");
        navigate("SettingSchedule");
        QCOMPARE(page()->title(), QStringLiteral("Setting Schedules"));
        // Today is a Sunday, so its week starts on the Monday six days before, while the page date
        // stays today.
        QCOMPARE(view()->firstDay(), monday);
        QCOMPARE(view()->dayCount(), 7);
        QCOMPARE(page()->date(), today);
        QVERIFY(!page()->isReadOnly());
        QVERIFY(!view()->isReadOnly());
    }

    void inSchedulesAnAppointmentOpensToBeLookedAtButNothingChanges() {
        start();
        // Adding straight to the store and then calling appointmentsLoaded refreshes the page as a
        // finished load would.
        const std::string uid = store().add(appointment("Call", at(today, 10), at(today, 11)));
        page()->appointmentsLoaded();
        navigate("Schedules");
        // onlyRect gives an empty rect unless the occurrence is drawn as exactly one rect, so a
        // non-empty result proves it is drawn once.
        const QRect rect = onlyRect(uid, at(today, 10));
        QVERIFY(!rect.isEmpty());

        // Read-only mode: a double-click on an empty slot opens nothing, and selecting and
        // pressing Delete asks no question and removes nothing.
        doubleClick(view()->slotRect(today, 15).center());
        QVERIFY(!openBox<AppointmentDialog>());
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::keyClick(view(), Qt::Key_Delete);
        QVERIFY(h_->messages.questions.isEmpty());
        QCOMPARE(store().appointments().size(), std::size_t(1));

        // A double-click on the appointment itself still opens it, read-only, with its subject
        // shown and no Ok button.
        doubleClick(rect.center());
        auto* dialog = openBox<AppointmentDialog>();
        QVERIFY(dialog);
        QVERIFY(dialog->isReadOnly());
        QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("SubjectEdit"))->text(),
                 QStringLiteral("Call"));
        QVERIFY(!dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok));
        dialog->reject();
    }

    void overlappingAppointmentsStandSideBySide() {
        start();
        // A runs 9 to 11 and B 10 to 12, overlapping for an hour; C at 13 overlaps neither and
        // keeps its column to itself.
        const std::string first = store().add(appointment("A", at(today, 9), at(today, 11)));
        const std::string second = store().add(appointment("B", at(today, 10), at(today, 12)));
        const std::string alone = store().add(appointment("C", at(today, 13), at(today, 14)));
        page()->appointmentsLoaded();
        navigate("Schedules");

        const QRect a = onlyRect(first, at(today, 9));
        const QRect b = onlyRect(second, at(today, 10));
        const QRect c = onlyRect(alone, at(today, 13));
        QVERIFY(!a.isEmpty() && !b.isEmpty() && !c.isEmpty());
        // A and B share the day's column without touching, A on the left; A is at most about half
        // of C's width, with 2 pixels of slack for rounding, so a 200-pixel column lets A be at
        // most 101 wide.
        QVERIFY(!a.intersects(b));
        QVERIFY(a.right() < b.left());
        QVERIFY(a.width() < c.width() / 2 + 2);
        // The left one of a shared column starts where a lone appointment does.
        QCOMPARE(a.left(), c.left());
        // Each starts at its own hour.
        QCOMPARE(a.top(), view()->slotRect(today, 9).top());
        // The tops still follow the start hours, whatever the column split.
        QCOMPARE(b.top(), view()->slotRect(today, 10).top());
    }

    void theMonthCalendarsFollowEachOtherAndEmphasiseDaysWithAppointments() {
        start();
        // The trip runs from 8:00 on one day to 20:00 on the next, so both days count.
        store().add(appointment("Trip", at(QDate(2027, 1, 5), 8), at(QDate(2027, 1, 6), 20)));
        // An all-day appointment with a weekly rule limited to two occurrences: its day and the
        // same weekday a week later.
        Appointment holiday = appointment("Holiday", at(QDate(2027, 2, 1), 0),
                                          at(QDate(2027, 2, 2), 0), "FREQ=WEEKLY;COUNT=2");
        holiday.allDay = true;
        store().add(holiday);
        page()->appointmentsLoaded();
        navigate("SettingSchedule");

        // The monthsShown calendars show consecutive months, starting with today's.
        for (int i = 0; i < SchedulePage::monthsShown; ++i) {
            const QDate month = QDate(2026, 12, 1).addMonths(i);
            QCOMPARE(page()->dateNavigator(i)->shownYear(), month.year());
            QCOMPARE(page()->dateNavigator(i)->shownMonth(), month.month());
        }
        // blueDays reads pixels, so these check what is drawn: nothing in today's month, both trip
        // days in the next, and both holiday occurrences in the one after, not the midnight at
        // which each holiday ends.
        QCOMPARE(blueDays(page()->dateNavigator(0)), QList<QDate>());
        QCOMPARE(blueDays(page()->dateNavigator(1)),
                 (QList<QDate>{QDate(2027, 1, 5), QDate(2027, 1, 6)}));
        QCOMPARE(blueDays(page()->dateNavigator(2)),
                 (QList<QDate>{QDate(2027, 2, 1), QDate(2027, 2, 8)}));

        // A new appointment shows at once, whoever added it.
        store().add(appointment("Party", at(today, 20), at(today, 23)));
        // This add is not followed by appointmentsLoaded, so the calendar repaints from the
        // store's own change.
        QCOMPARE(blueDays(page()->dateNavigator(0)), QList<QDate>{today});
    }

    void whatAnotherProgramWritesIntoTheFileShowsOnceTheStoreReadsIt() {
        start();
        navigate("SettingSchedule");
        QVERIFY(view()->occurrences().empty());
        {
            // A second store on the same file stands for another program; its scope ends before
            // the reload below.
            AppointmentStore elsewhere(store().file());
            elsewhere.load();
            elsewhere.add(appointment("Dentist", at(monday, 10), at(monday, 11)));
        }
        // The reload reports the change, and the view and the first calendar show the new
        // appointment without any navigation.
        QVERIFY(store().reloadIfChangedElsewhere());
        QCOMPARE(view()->occurrences().size(), std::size_t(1));
        QCOMPARE(view()->occurrences().front().fields.subject, std::string("Dentist"));
        QCOMPARE(blueDays(page()->dateNavigator(0)), QList<QDate>{monday});
    }

    void chosenSlotsAndEnterCreateAndAnEndBeforeTheStartIsRefused() {
        start();
        navigate("SettingSchedule");
        // A click on 14:00 and a shift-click on 15:00 select two rows; Return then opens the
        // dialog from 14:00 to the end of the last row, 16:00.
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {},
                          view()->slotRect(monday, 14).center());
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                          view()->slotRect(monday, 15).center());
        QTest::keyClick(view(), Qt::Key_Return);
        auto* dialog = openBox<AppointmentDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->fields().start, at(monday, 14));
        QCOMPARE(dialog->fields().end, at(monday, 16));

        dialog->findChild<QLineEdit*>(QStringLiteral("SubjectEdit"))->setText("Backwards");
        // An end a day before the start is refused: one error starting with endBeforeStartText,
        // the dialog stays open and the store stays empty.
        dialog->findChild<QDateEdit*>(QStringLiteral("EndDateEdit"))->setDate(monday.addDays(-1));
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(h_->messages.errors.size(), 1);
        QVERIFY(h_->messages.errors.first().startsWith(AppointmentDialog::endBeforeStartText));
        QVERIFY(dialog->isVisible());
        QVERIFY(store().appointments().empty());

        dialog->findChild<QDateEdit*>(QStringLiteral("EndDateEdit"))->setDate(monday);
        // 15:30 falls inside a row, and the store keeps it exactly instead of rounding it to a
        // row.
        dialog->findChild<QTimeEdit*>(QStringLiteral("EndTimeEdit"))->setTime(QTime(15, 30));
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(store().appointments().size(), std::size_t(1));
        QCOMPARE(store().appointments().front().end, at(monday, 15, 30));
    }

    void anAllDayAppointmentIsCreatedInTheBandAndShownThere() {
        start();
        navigate("SettingSchedule");
        // Double-clicking the all-day band two days after Monday opens the dialog with all-day
        // already checked.
        doubleClick(view()->bandRect(monday.addDays(2)).center());
        auto* dialog = openBox<AppointmentDialog>();
        QVERIFY(dialog);
        QVERIFY(dialog->findChild<QCheckBox*>(QStringLiteral("AllDayCheck"))->isChecked());
        dialog->findChild<QLineEdit*>(QStringLiteral("SubjectEdit"))->setText("Conference");
        // The end date given is the next day, but the stored end is exclusive: midnight after it,
        // four days after Monday.
        dialog->findChild<QDateEdit*>(QStringLiteral("EndDateEdit"))->setDate(monday.addDays(3));
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(store().appointments().size(), std::size_t(1));
        const Appointment& made = store().appointments().front();
        QVERIFY(made.allDay);
        QCOMPARE(made.start, at(monday.addDays(2), 0));
        QCOMPARE(made.end, at(monday.addDays(4), 0));
        const QRect bar = onlyRect(made.uid, made.start);
        // The bar lies above the midnight row or near the top, that is, in the band, and spans the
        // second day's column, so a single bar covers both days.
        QVERIFY(bar.top() < view()->slotRect(monday, 0).top() || bar.bottom() < 60);
        QVERIFY(bar.contains(view()->bandRect(monday.addDays(3)).center().x(), bar.center().y()));
    }

    void deleteAsksForOneOccurrenceOrTheSeriesAndASingleOneGoesAtOnce() {
        start();
        // The weekly series starts a week earlier, so it has an occurrence on this Monday and on
        // the next.
        const std::string series = store().add(appointment(
            "Standup", at(monday.addDays(-7), 9), at(monday.addDays(-7), 9, 30), "FREQ=WEEKLY"));
        const std::string single =
            store().add(appointment("Lunch", at(monday, 12), at(monday, 13)));
        page()->appointmentsLoaded();
        navigate("SettingSchedule");
        RecordingMessageService& messages = h_->messages;

        // processEvents lets the recorded answer arrive through the event loop, the way a person's
        // answer comes.
        auto selectAndDelete = [&](const QRect& rect) {
            QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, rect.center());
            QTest::keyClick(view(), Qt::Key_Delete);
            letAnswersArrive();
        };
        // Cancelled: the series stays as it was.
        selectAndDelete(onlyRect(series, at(monday, 9)));
        // With no answer queued the question is cancelled: it is asked once with this text and
        // these two choices, and nothing is deleted.
        QCOMPARE(messages.questions.size(), 1);
        QCOMPARE(messages.questions.last().text,
                 QStringLiteral("\"Standup\" is a recurring appointment. Do you want to delete "
                                "only this occurrence or the series?"));
        QCOMPARE(messages.questions.last().choices,
                 (QStringList{QStringLiteral("Delete this &occurrence"),
                              QStringLiteral("Delete the &series")}));
        QVERIFY(store().find(series)->deletedOccurrences.empty());
        QVERIFY(!onlyRect(series, at(monday, 9)).isEmpty());

        // Answer 0 is the first choice, this occurrence: its original start joins
        // deletedOccurrences, its rect disappears and the series stays.
        messages.nextAnswers = {0};
        selectAndDelete(onlyRect(series, at(monday, 9)));
        QCOMPARE(messages.questions.size(), 2);
        const Appointment* kept = store().find(series);
        QVERIFY(kept);
        QCOMPARE(kept->deletedOccurrences, std::vector<LocalDateTime>{at(monday, 9)});
        QVERIFY(view()->occurrenceRects({series, at(monday, 9)}).isEmpty());

        // A single appointment goes without a question, so the question count stays at 2.
        selectAndDelete(onlyRect(single, at(monday, 12)));
        QCOMPARE(messages.questions.size(), 2);
        QVERIFY(!store().find(single));

        // Clicking a day of next week moves the view there; answer 1 then deletes the whole
        // series, leaving the store empty.
        QTest::mouseClick(page()->dateNavigator(0), Qt::LeftButton, {},
                          page()->dateNavigator(0)->dayRect(monday.addDays(7)).center());
        messages.nextAnswers = {1};
        selectAndDelete(onlyRect(series, at(monday.addDays(7), 9)));
        QCOMPARE(messages.questions.size(), 3);
        QVERIFY(store().appointments().empty());
        QVERIFY(view()->occurrences().empty());
    }

    // The question in the box a person sees: this occurrence is the default, Escape cancels.
    void theRealBoxOffersTheOccurrenceFirstAndEscapeCancels_data() {
        // A Qt key code to press in the box, or 0 to click the series button instead.
        QTest::addColumn<int>("key"); // 0: the series button clicked
        QTest::addColumn<bool>("seriesKept");
        QTest::addColumn<int>("occurrencesDeleted");
        // Return presses the default button and deletes one occurrence; Escape presses Cancel and
        // deletes nothing.
        QTest::newRow("Return deletes this occurrence") << int(Qt::Key_Return) << true << 1;
        QTest::newRow("Escape deletes nothing") << int(Qt::Key_Escape) << true << 0;
        QTest::newRow("the series button deletes the series") << 0 << false << 0;
    }

    void theRealBoxOffersTheOccurrenceFirstAndEscapeCancels() {
        QFETCH(int, key);
        QFETCH(bool, seriesKept);
        QFETCH(int, occurrencesDeleted);
        // A standalone page over a real store, with BoxMessageService showing real QMessageBox
        // windows and a fixed clock.
        AppointmentStore appointments(std::filesystem::path("dat/sched.db"));
        appointments.load();
        const std::string series = appointments.add(
            appointment("Standup", at(monday, 9), at(monday, 9, 30), "FREQ=DAILY;COUNT=3"));
        BoxMessageService boxes;
        FixedClock clock(at(today, 9, 30));
        SchedulePage schedule(appointments, boxes, clock);
        schedule.show();
        schedule.settingScheduleClick();
        QCOMPARE(schedule.view()->occurrences().size(), std::size_t(3));

        // The box is found visible right after this call returns, so the call does not wait for
        // the answer.
        schedule.deleteOccurrence(schedule.view()->occurrences().front());
        QMessageBox* box = nullptr;
        // The question box is a top-level window; the last visible QMessageBox among them is
        // taken.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* shown = qobject_cast<QMessageBox*>(window); shown && shown->isVisible())
                box = shown;
        QVERIFY(box);
        QCOMPARE(box->windowTitle(), QStringLiteral("Kelvaro"));
        QCOMPARE(box->icon(), QMessageBox::Question);
        QVERIFY(box->text().startsWith(QStringLiteral("\"Standup\" is a recurring")));
        QCOMPARE(box->defaultButton()->text(), QStringLiteral("Delete this &occurrence"));
        QCOMPARE(box->escapeButton(), box->button(QMessageBox::Cancel));
        if (key) {
            QTest::keyClick(box, Qt::Key(key));
        } else {
            QAbstractButton* all = nullptr;
            for (QAbstractButton* button : box->buttons())
                if (button->text() == QStringLiteral("Delete the &series"))
                    all = button;
            QVERIFY(all);
            all->click();
        }
        // Every answer, whether key or button, closes the box.
        QVERIFY(!box->isVisible());
        const Appointment* kept = appointments.find(series);
        // A deleted series makes find return null; a kept one is checked for its count of deleted
        // occurrences.
        QCOMPARE(kept != nullptr, seriesKept);
        if (kept)
            QCOMPARE(int(kept->deletedOccurrences.size()), occurrencesDeleted);
    }

    void draggingMovesOneOccurrenceAndItsLowerEdgeChangesItsEnd() {
        start();
        const std::string series = store().add(
            appointment("Standup", at(monday, 9), at(monday, 10), "FREQ=DAILY;COUNT=5"));
        page()->appointmentsLoaded();
        navigate("SettingSchedule");
        QWidget* viewport = view()->viewport();

        // Tuesday's occurrence two hours later and onto Wednesday.
        const QRect tuesday = onlyRect(series, at(monday.addDays(1), 9));
        const QPoint from = tuesday.center();
        // One column to the right, the difference of the left edges of Wednesday and Tuesday, and
        // two rows down; one row is an hour, so the start moves from 9 to 11.
        const QPoint to = from + QPoint(view()->slotRect(monday.addDays(2), 9).left() -
                                            view()->slotRect(monday.addDays(1), 9).left(),
                                        2 * ScheduleView::rowHeight);
        // sendMouse keeps the left button held through both moves; the midpoint move makes the
        // drag pass through a step before it ends.
        sendMouse(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton);
        sendMouse(viewport, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
        sendMouse(viewport, QEvent::MouseMove, to, Qt::LeftButton);
        sendMouse(viewport, QEvent::MouseButtonRelease, to, Qt::NoButton);
        const Appointment* changed = store().find(series);
        QVERIFY(changed);
        // The series keeps its start; one moved occurrence, keyed by Tuesday 9:00, now runs
        // Wednesday 11 to 12, its hour kept.
        QCOMPARE(changed->start, at(monday, 9)); // the series stays
        QCOMPARE(changed->movedOccurrences.size(), std::size_t(1));
        QCOMPARE(changed->movedOccurrences.front().originalStart, at(monday.addDays(1), 9));
        QCOMPARE(changed->movedOccurrences.front().fields.start, at(monday.addDays(2), 11));
        QCOMPARE(changed->movedOccurrences.front().fields.end, at(monday.addDays(2), 12));

        // Thursday's end half an hour later, by its lower edge.
        const QRect thursday = onlyRect(series, at(monday.addDays(3), 9));
        // One pixel above the bottom grabs the lower edge instead of the body, so only the end
        // changes.
        const QPoint edge(thursday.center().x(), thursday.bottom() - 1);
        sendMouse(viewport, QEvent::MouseButtonPress, edge, Qt::LeftButton);
        // Half a row is half an hour, so the end becomes 10:30, and the second moved occurrence is
        // added at the back.
        sendMouse(viewport, QEvent::MouseMove, edge + QPoint(0, ScheduleView::rowHeight / 2),
                  Qt::LeftButton);
        sendMouse(viewport, QEvent::MouseButtonRelease,
                  edge + QPoint(0, ScheduleView::rowHeight / 2), Qt::NoButton);
        changed = store().find(series);
        QCOMPARE(changed->movedOccurrences.size(), std::size_t(2));
        QCOMPARE(changed->movedOccurrences.back().fields.start, at(monday.addDays(3), 9));
        QCOMPARE(changed->movedOccurrences.back().fields.end, at(monday.addDays(3), 10, 30));
    }
};

// QTEST_MAIN creates the application and runs every private slot as a test; the moc include is
// needed because this Q_OBJECT class is declared in a .cpp.
QTEST_MAIN(SchedulePageTest)
#include "schedule_page_test.moc"
