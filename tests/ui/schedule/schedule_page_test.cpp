#include "core/error.h"
#include "core/schedule/appointment_store.h"
#include "support/main_form_harness.h"
#include "ui/calendar/month_calendar.h"
#include "ui/schedule/appointment_dialog.h"
#include "ui/schedule/recurrence_dialog.h"
#include "ui/schedule/reminder_center.h"
#include "ui/schedule/reminder_alarm.h"
#include "ui/schedule/reminder_window.h"
#include "ui/schedule/schedule_page.h"
#include "ui/schedule/schedule_view.h"
#include "ui/shell/nav_bar.h"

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
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <memory>

Q_DECLARE_METATYPE(kelvaro::Recurrence)

using namespace kelvaro;

namespace {

// 2026-12-13 is a Sunday; its week starts on Monday the 7th.
const QDate today(2026, 12, 13);
const QDate monday(2026, 12, 7);

LocalDateTime at(const QDate& day, int hour, int minute = 0) {
    return {day.year(), day.month(), day.day(), hour, minute, 0};
}

Appointment appointment(const QString& subject, const LocalDateTime& start,
                        const LocalDateTime& end, const std::string& rule = {}) {
    Appointment a;
    a.subject = subject.toStdString();
    a.start = start;
    a.end = end;
    a.rule = rule;
    return a;
}

bool hasPureBlue(const QImage& image, const QRect& area) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) == QColor(0, 0, 255))
                return true;
    return false;
}

// The days of the shown month whose numbers are drawn bold and blue, as a person sees them.
QList<QDate> blueDays(MonthCalendar* calendar) {
    const QImage image = calendar->grab().toImage();
    QList<QDate> days;
    const QDate first(calendar->shownYear(), calendar->shownMonth(), 1);
    for (QDate day = first; day.month() == first.month(); day = day.addDays(1))
        if (hasPureBlue(image, calendar->dayRect(day)))
            days << day;
    return days;
}

void sendMouse(QWidget* widget, QEvent::Type type, const QPoint& point, Qt::MouseButtons held) {
    QMouseEvent event(type, point, widget->mapToGlobal(point), Qt::LeftButton, held,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

// The appointments page inside the main window: its two modes, its views and month
// calendars, editing through the widgets, and the appointments file at start and save.
class SchedulePageTest final : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testing::FreshHome> home_;
    std::unique_ptr<testing::MainFormHarness> h_;

    SchedulePage* page() const { return h_->form->schedulePage(); }
    ScheduleView* view() const { return page()->view(); }
    AppointmentStore& store() const { return h_->form->workspace().appointments(); }

    void start() {
        h_ = std::make_unique<testing::MainFormHarness>(LocalDateTime{2026, 12, 13, 9, 30, 0});
        h_->form->formCreate();
        h_->form->show();
        QVERIFY(QTest::qWaitForWindowExposed(h_->form.get()));
    }

    void navigate(const char* item) {
        h_->form->navBar()->findChild<QToolButton*>(QString::fromLatin1(item))->click();
    }

    // The dialog or box the page opened last and that is still open.
    template <class Box> Box* openBox() const {
        for (Box* box : page()->findChildren<Box*>())
            if (box->isVisible())
                return box;
        return nullptr;
    }

    QRect onlyRect(const std::string& uid, const LocalDateTime& originalStart) const {
        const QVector<QRect> rects = view()->occurrenceRects({uid, originalStart});
        return rects.size() == 1 ? rects.first() : QRect();
    }

    void doubleClick(const QPoint& point) {
        QTest::mouseDClick(view()->viewport(), Qt::LeftButton, {}, point);
    }

private slots:
    void init() {
        home_ = std::make_unique<testing::FreshHome>();
        QVERIFY(home_->isReady());
        testing::FreshHome::settings().setValue(QStringLiteral("General/FirstTime"),
                                                QStringLiteral("0"));
    }

    void cleanup() {
        h_.reset();
        home_.reset();
    }

    void appointmentsLoadAfterTheRemindersAndSaveBetweenJobsAndAnniversaries() {
        testing::MainFormHarness h;
        const QStringList steps = h.form->startupStepNames();
        QCOMPARE(steps.indexOf(QStringLiteral("LoadAppointments")),
                 steps.indexOf(QStringLiteral("RefreshReminders")) + 1);
        QVERIFY(steps.indexOf(QStringLiteral("LoadAppointments")) <
                steps.indexOf(QStringLiteral("ShowJobsPage")));
        const QStringList saves = h.form->saveStepNames();
        QCOMPARE(saves.indexOf(QStringLiteral("SaveAppointments")),
                 saves.indexOf(QStringLiteral("SaveJobsFile")) + 1);
        QCOMPARE(saves.indexOf(QStringLiteral("SaveAnniversaries")),
                 saves.indexOf(QStringLiteral("SaveAppointments")) + 1);
    }

    void anAppointmentEnteredInTheWeekComesBackAfterARestart() {
        start();
        QVERIFY2(h_->messages.errors.isEmpty(), qPrintable(h_->messages.errors.join('|')));
        navigate("SettingSchedule");
        QVERIFY(page()->findChild<QLabel*>(QStringLiteral("ReadOnlyNotice"))->isHidden());
        doubleClick(view()->slotRect(today.addDays(-2), 10).center());
        auto* dialog = openBox<AppointmentDialog>();
        QVERIFY(dialog);
        QVERIFY(!dialog->isReadOnly());
        dialog->findChild<QLineEdit*>(QStringLiteral("SubjectEdit"))->setText("Dentist");
        dialog->findChild<QLineEdit*>(QStringLiteral("LocationEdit"))->setText("Main Street 4");
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(store().appointments().size(), std::size_t(1));
        QCOMPARE(view()->occurrences().size(), std::size_t(1));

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
        QCOMPARE(back.end, at(today.addDays(-2), 11));
        navigate("SettingSchedule");
        QCOMPARE(view()->occurrences().size(), std::size_t(1));
    }

    void aFileThatFailsToLoadIsSaidAndLeftAloneWhileTheStartGoesOn() {
        const QByteArray damaged("not a database, but somebody's notes\n");
        QVERIFY(testing::writeFile(QStringLiteral("dat/sched.db"), damaged));
        start();
        QCOMPARE(h_->messages.errors.size(), 1);
        QVERIFY2(h_->messages.errors.first().contains(QStringLiteral("sched.db")),
                 qPrintable(h_->messages.errors.first()));
        QCOMPARE(h_->form->visiblePage(), QStringLiteral("ListTasksGroupBox"));

        navigate("SettingSchedule");
        QVERIFY(page()->isReadOnly());
        QVERIFY(page()->findChild<QLabel*>(QStringLiteral("ReadOnlyNotice"))->isVisible());
        doubleClick(view()->slotRect(today, 10).center());
        QVERIFY(!openBox<AppointmentDialog>());

        h_->messages.clear();
        QVERIFY(h_->form->saveAll());
        QVERIFY(h_->messages.errors.isEmpty());
        QCOMPARE(testing::readFile(QStringLiteral("dat/sched.db")), damaged);
    }

    void schedulesShowsTodayAloneAndReadOnlyWhateverWasShownBefore() {
        start();
        navigate("SettingSchedule");
        const QDate elsewhere(2027, 2, 17);
        QTest::mouseClick(page()->dateNavigator(2), Qt::LeftButton, {},
                          page()->dateNavigator(2)->dayRect(elsewhere).center());
        QCOMPARE(page()->date(), elsewhere);
        QCOMPARE(view()->firstDay(), QDate(2027, 2, 15));
        QCOMPARE(view()->dayCount(), 7);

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
        QCOMPARE(view()->firstDay(), monday);
        QCOMPARE(view()->dayCount(), 7);
        QCOMPARE(page()->date(), today);
        QVERIFY(!page()->isReadOnly());
        QVERIFY(!view()->isReadOnly());
    }

    void inSchedulesAnAppointmentOpensToBeLookedAtButNothingChanges() {
        start();
        const std::string uid = store().add(appointment("Call", at(today, 10), at(today, 11)));
        page()->appointmentsLoaded();
        navigate("Schedules");
        const QRect rect = onlyRect(uid, at(today, 10));
        QVERIFY(!rect.isEmpty());

        doubleClick(view()->slotRect(today, 15).center());
        QVERIFY(!openBox<AppointmentDialog>());
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::keyClick(view(), Qt::Key_Delete);
        QVERIFY(!openBox<QMessageBox>());
        QCOMPARE(store().appointments().size(), std::size_t(1));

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
        const std::string first = store().add(appointment("A", at(today, 9), at(today, 11)));
        const std::string second = store().add(appointment("B", at(today, 10), at(today, 12)));
        const std::string alone = store().add(appointment("C", at(today, 13), at(today, 14)));
        page()->appointmentsLoaded();
        navigate("Schedules");

        const QRect a = onlyRect(first, at(today, 9));
        const QRect b = onlyRect(second, at(today, 10));
        const QRect c = onlyRect(alone, at(today, 13));
        QVERIFY(!a.isEmpty() && !b.isEmpty() && !c.isEmpty());
        QVERIFY(!a.intersects(b));
        QVERIFY(a.right() < b.left());
        QVERIFY(a.width() < c.width() / 2 + 2);
        QCOMPARE(a.left(), c.left());
        // Each starts at its own hour.
        QCOMPARE(a.top(), view()->slotRect(today, 9).top());
        QCOMPARE(b.top(), view()->slotRect(today, 10).top());
    }

    void theMonthCalendarsFollowEachOtherAndEmphasiseDaysWithAppointments() {
        start();
        store().add(appointment("Trip", at(QDate(2027, 1, 5), 8), at(QDate(2027, 1, 6), 20)));
        Appointment holiday = appointment("Holiday", at(QDate(2027, 2, 1), 0),
                                          at(QDate(2027, 2, 2), 0), "FREQ=WEEKLY;COUNT=2");
        holiday.allDay = true;
        store().add(holiday);
        page()->appointmentsLoaded();
        navigate("SettingSchedule");

        for (int i = 0; i < SchedulePage::monthsShown; ++i) {
            const QDate month = QDate(2026, 12, 1).addMonths(i);
            QCOMPARE(page()->dateNavigator(i)->shownYear(), month.year());
            QCOMPARE(page()->dateNavigator(i)->shownMonth(), month.month());
        }
        QCOMPARE(blueDays(page()->dateNavigator(0)), QList<QDate>());
        QCOMPARE(blueDays(page()->dateNavigator(1)),
                 (QList<QDate>{QDate(2027, 1, 5), QDate(2027, 1, 6)}));
        QCOMPARE(blueDays(page()->dateNavigator(2)),
                 (QList<QDate>{QDate(2027, 2, 1), QDate(2027, 2, 8)}));

        // A new appointment shows at once.
        store().add(appointment("Party", at(today, 20), at(today, 23)));
        page()->appointmentsLoaded();
        QCOMPARE(blueDays(page()->dateNavigator(0)), QList<QDate>{today});
    }

    void chosenSlotsAndEnterCreateAndAnEndBeforeTheStartIsRefused() {
        start();
        navigate("SettingSchedule");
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
        dialog->findChild<QDateEdit*>(QStringLiteral("EndDateEdit"))->setDate(monday.addDays(-1));
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(h_->messages.errors.size(), 1);
        QVERIFY(h_->messages.errors.first().startsWith(AppointmentDialog::endBeforeStartText));
        QVERIFY(dialog->isVisible());
        QVERIFY(store().appointments().empty());

        dialog->findChild<QDateEdit*>(QStringLiteral("EndDateEdit"))->setDate(monday);
        dialog->findChild<QTimeEdit*>(QStringLiteral("EndTimeEdit"))->setTime(QTime(15, 30));
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(store().appointments().size(), std::size_t(1));
        QCOMPARE(store().appointments().front().end, at(monday, 15, 30));
    }

    void anAllDayAppointmentIsCreatedInTheBandAndShownThere() {
        start();
        navigate("SettingSchedule");
        doubleClick(view()->bandRect(monday.addDays(2)).center());
        auto* dialog = openBox<AppointmentDialog>();
        QVERIFY(dialog);
        QVERIFY(dialog->findChild<QCheckBox*>(QStringLiteral("AllDayCheck"))->isChecked());
        dialog->findChild<QLineEdit*>(QStringLiteral("SubjectEdit"))->setText("Conference");
        dialog->findChild<QDateEdit*>(QStringLiteral("EndDateEdit"))->setDate(monday.addDays(3));
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(store().appointments().size(), std::size_t(1));
        const Appointment& made = store().appointments().front();
        QVERIFY(made.allDay);
        QCOMPARE(made.start, at(monday.addDays(2), 0));
        QCOMPARE(made.end, at(monday.addDays(4), 0));
        const QRect bar = onlyRect(made.uid, made.start);
        QVERIFY(bar.top() < view()->slotRect(monday, 0).top() || bar.bottom() < 60);
        QVERIFY(bar.contains(view()->bandRect(monday.addDays(3)).center().x(), bar.center().y()));
    }

    void deleteAsksForOneOccurrenceOrTheSeriesAndASingleOneGoesAtOnce() {
        start();
        const std::string series = store().add(appointment(
            "Standup", at(monday.addDays(-7), 9), at(monday.addDays(-7), 9, 30), "FREQ=WEEKLY"));
        const std::string single =
            store().add(appointment("Lunch", at(monday, 12), at(monday, 13)));
        page()->appointmentsLoaded();
        navigate("SettingSchedule");

        auto selectAndDelete = [&](const QRect& rect) {
            QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, rect.center());
            QTest::keyClick(view(), Qt::Key_Delete);
        };
        selectAndDelete(onlyRect(series, at(monday, 9)));
        auto* box = openBox<QMessageBox>();
        QVERIFY(box);
        box->findChild<QPushButton*>(QStringLiteral("OccurrenceButton"))->click();
        const Appointment* kept = store().find(series);
        QVERIFY(kept);
        QCOMPARE(kept->deletedOccurrences, std::vector<LocalDateTime>{at(monday, 9)});
        QVERIFY(view()->occurrenceRects({series, at(monday, 9)}).isEmpty());

        selectAndDelete(onlyRect(single, at(monday, 12)));
        QVERIFY(!openBox<QMessageBox>());
        QVERIFY(!store().find(single));

        QTest::mouseClick(page()->dateNavigator(0), Qt::LeftButton, {},
                          page()->dateNavigator(0)->dayRect(monday.addDays(7)).center());
        selectAndDelete(onlyRect(series, at(monday.addDays(7), 9)));
        box = openBox<QMessageBox>();
        QVERIFY(box);
        box->findChild<QPushButton*>(QStringLiteral("SeriesButton"))->click();
        QVERIFY(store().appointments().empty());
        QVERIFY(view()->occurrences().empty());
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
        const QPoint to = from + QPoint(view()->slotRect(monday.addDays(2), 9).left() -
                                            view()->slotRect(monday.addDays(1), 9).left(),
                                        2 * ScheduleView::rowHeight);
        sendMouse(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton);
        sendMouse(viewport, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
        sendMouse(viewport, QEvent::MouseMove, to, Qt::LeftButton);
        sendMouse(viewport, QEvent::MouseButtonRelease, to, Qt::NoButton);
        const Appointment* changed = store().find(series);
        QVERIFY(changed);
        QCOMPARE(changed->start, at(monday, 9)); // the series stays
        QCOMPARE(changed->movedOccurrences.size(), std::size_t(1));
        QCOMPARE(changed->movedOccurrences.front().originalStart, at(monday.addDays(1), 9));
        QCOMPARE(changed->movedOccurrences.front().fields.start, at(monday.addDays(2), 11));
        QCOMPARE(changed->movedOccurrences.front().fields.end, at(monday.addDays(2), 12));

        // Thursday's end half an hour later, by its lower edge.
        const QRect thursday = onlyRect(series, at(monday.addDays(3), 9));
        const QPoint edge(thursday.center().x(), thursday.bottom() - 1);
        sendMouse(viewport, QEvent::MouseButtonPress, edge, Qt::LeftButton);
        sendMouse(viewport, QEvent::MouseMove, edge + QPoint(0, ScheduleView::rowHeight / 2),
                  Qt::LeftButton);
        sendMouse(viewport, QEvent::MouseButtonRelease,
                  edge + QPoint(0, ScheduleView::rowHeight / 2), Qt::NoButton);
        changed = store().find(series);
        QCOMPARE(changed->movedOccurrences.size(), std::size_t(2));
        QCOMPARE(changed->movedOccurrences.back().fields.start, at(monday.addDays(3), 9));
        QCOMPARE(changed->movedOccurrences.back().fields.end, at(monday.addDays(3), 10, 30));
    }

    void aSeriesIsMadeThroughTheRecurrenceDialog() {
        start();
        navigate("SettingSchedule");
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
        pattern->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        QVERIFY2(h_->messages.errors.isEmpty(), qPrintable(h_->messages.errors.join('|')));

        QCOMPARE(store().appointments().size(), std::size_t(1));
        const Appointment& made = store().appointments().front();
        QVERIFY(made.recurs());
        QCOMPARE(view()->occurrences().size(), std::size_t(2)); // Monday and Wednesday
        QTest::mouseClick(page()->dateNavigator(0), Qt::LeftButton, {},
                          page()->dateNavigator(0)->dayRect(monday.addDays(7)).center());
        QCOMPARE(view()->occurrences().size(), std::size_t(1)); // the third and last
        QCOMPARE(view()->occurrences().front().fields.start, at(monday.addDays(7), 9));
    }

    void theRecurrenceDialogGivesThePatternItsWidgetsShow_data() {
        QTest::addColumn<int>("frequency");
        QTest::addColumn<QStringList>("checks");
        QTest::addColumn<int>("dayOfMonth");
        QTest::addColumn<int>("weekOfMonth"); // index in the list, -1 for by day
        QTest::addColumn<int>("month");
        QTest::addColumn<Recurrence>("expected");

        Recurrence weekly = RecurrenceDialog::defaultFor(at(monday, 9));
        weekly.weekdays = {1, 5};
        weekly.ending = Recurrence::Ending::OnDate;
        weekly.until = std::chrono::year{2027} / 3 / 1;
        QTest::newRow("weekly on Monday and Friday until a date")
            << 1 << QStringList{"WeekdayCheck5", "EndOnRadio"} << 0 << -1 << 0 << weekly;

        Recurrence secondTuesday = RecurrenceDialog::defaultFor(at(monday, 9));
        secondTuesday.frequency = Recurrence::Frequency::Monthly;
        secondTuesday.weekOfMonth = 2;
        secondTuesday.weekday = 2;
        QTest::newRow("monthly on the second Tuesday")
            << 2 << QStringList{"ByWeekdayRadio"} << 0 << 1 << 0 << secondTuesday;

        Recurrence midAutumn = RecurrenceDialog::defaultFor(at(monday, 9));
        midAutumn.frequency = Recurrence::Frequency::LunarYearly;
        midAutumn.dayOfMonth = 15;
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
        if (dayOfMonth)
            dialog.findChild<QSpinBox*>(QStringLiteral("DayOfMonthSpin"))->setValue(dayOfMonth);
        if (weekOfMonth >= 0)
            dialog.findChild<QComboBox*>(QStringLiteral("WeekOfMonthCombo"))
                ->setCurrentIndex(weekOfMonth);
        if (weekOfMonth >= 0)
            dialog.findChild<QComboBox*>(QStringLiteral("WeekdayCombo"))->setCurrentIndex(1);
        if (month)
            dialog.findChild<QComboBox*>(QStringLiteral("MonthCombo"))->setCurrentIndex(month - 1);
        if (expected.ending == Recurrence::Ending::OnDate)
            dialog.findChild<QDateEdit*>(QStringLiteral("UntilDateEdit"))
                ->setDate(QDate(2027, 3, 1));
        // Compared as rules: fields the pattern does not use may hold anything.
        QCOMPARE(QString::fromStdString(toRule(dialog.recurrence(), false)),
                 QString::fromStdString(toRule(expected, false)));
    }

    void appointmentsGoOutToAnICalendarFileAndComeBackWithoutTwins() {
        start();
        const QList<QAction*> fileActions =
            h_->form->findChild<QMenu*>(QStringLiteral("muFile"))->actions();
        auto position = [&](const char* name) {
            for (int i = 0; i < fileActions.size(); ++i)
                if (fileActions[i]->objectName() == QLatin1String(name))
                    return i;
            return -1;
        };
        // Between Save and Exit, like the other things done with files.
        QVERIFY(position("muSave") >= 0);
        QVERIFY(position("muImportAppointments") > position("muSave"));
        QVERIFY(position("muImportAppointments") < position("muExit"));
        QCOMPARE(position("muExportAppointments"), position("muImportAppointments") + 1);

        const std::string kept = store().add(appointment("Kept", at(today, 8), at(today, 9)));
        const std::string lost =
            store().add(appointment("Lost", at(today, 10), at(today, 11), "FREQ=DAILY;COUNT=3"));
        const QString file = home_->path(QStringLiteral("out.ics"));
        page()->exportAppointments(file);
        store().remove(lost);
        page()->appointmentsLoaded();
        navigate("Schedules");
        QCOMPARE(view()->occurrences().size(), std::size_t(1));

        page()->importAppointments(file);
        QCOMPARE(h_->messages.informations,
                 QStringList{QStringLiteral("1 appointment(s) imported. 1 already here were left "
                                            "as they are.")});
        QCOMPARE(store().appointments().size(), std::size_t(2));
        QVERIFY(store().find(lost) && store().find(lost)->recurs());
        QCOMPARE(view()->occurrences().size(), std::size_t(2)); // shown at once
        QVERIFY(store().find(kept));
    }

    void aFileThatFailsToLoadTakesNoImport() {
        QVERIFY(testing::writeFile(QStringLiteral("dat/sched.db"), "damaged"));
        start();
        const QString file = home_->path(QStringLiteral("in.ics"));
        QVERIFY(testing::writeFile(file, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\n"
                                         "BEGIN:VEVENT\r\nUID:a@b\r\nDTSTAMP:20261213T000000Z\r\n"
                                         "DTSTART:20261213T100000\r\nDTEND:20261213T110000\r\n"
                                         "SUMMARY:x\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"));
        QVERIFY_THROWS_EXCEPTION(Error, page()->importAppointments(file));
        QVERIFY(store().appointments().empty());
        QCOMPARE(testing::readFile(QStringLiteral("dat/sched.db")), QByteArray("damaged"));
    }

    void remindersMissedBeforeTheStartShowTogetherAndTheNextOnesWhenTheyFallDue() {
        {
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
            before.add(silent);
        }
        testing::FreshHome::settings().setValue(QStringLiteral("Schedule/RemindersShownUpTo"),
                                                QStringLiteral("2026-12-13 08:00"));
        h_ = std::make_unique<testing::MainFormHarness>(LocalDateTime{2026, 12, 13, 9, 30, 0});
        h_->form->formCreate();
        QVERIFY(h_->messages.errors.isEmpty());

        // The missed one in our own window, whatever notification service runs.
        auto* window = h_->form->findChild<ReminderWindow*>();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->list()->count(), 1);
        QVERIFY(window->list()->item(0)->text().endsWith(QStringLiteral("09:00 Dentist")));

        QList<QPair<QStringList, bool>> shown;
        ReminderAlarm* alarm = h_->form->reminders()->alarm();
        alarm->setShow([&](const std::vector<DueReminder>& due, bool missed) {
            QStringList subjects;
            for (const DueReminder& d : due)
                subjects << QString::fromStdString(d.occurrence.fields.subject);
            shown << qMakePair(subjects, missed);
        });
        QVERIFY(alarm->timer()->isActive());
        h_->clock.set({2026, 12, 13, 10, 29, 0});
        alarm->check();
        QVERIFY(shown.isEmpty());
        h_->clock.set({2026, 12, 13, 10, 30, 0});
        alarm->check();
        QCOMPARE(shown, (QList<QPair<QStringList, bool>>{{QStringList{"Call"}, false}}));
        QVERIFY(!alarm->timer()->isActive()); // none left
        QCOMPARE(testing::FreshHome::settings()
                     .value(QStringLiteral("Schedule/RemindersShownUpTo"))
                     .toString(),
                 QStringLiteral("2026-12-13 10:30"));

        // A new appointment with a reminder sets the alarm again.
        Appointment added = appointment("Tea", at(today, 16), at(today, 17));
        added.reminder = true;
        store().add(added);
        page()->appointmentsLoaded();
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
            missed.reminderMinutes = 15;
            before.add(missed);
        }
        testing::FreshHome::settings().setValue(QStringLiteral("Schedule/RemindersShownUpTo"),
                                                QStringLiteral("2026-12-13 08:00"));
        h_ = std::make_unique<testing::MainFormHarness>(LocalDateTime{2026, 12, 13, 9, 30, 0});
        h_->form->formCreate();
        ReminderWindow* window = h_->form->reminders()->window();
        QVERIFY(window && window->isVisible());
        ReminderAlarm* alarm = h_->form->reminders()->alarm();
        QVERIFY(!alarm->timer()->isActive()); // nothing more is due today

        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("SnoozeReminder")),
                          Qt::LeftButton);
        QVERIFY(!window->isVisible());
        QCOMPARE(alarm->snoozed().size(), std::size_t(1));
        QVERIFY(alarm->timer()->isActive());
        QVERIFY(alarm->timer()->remainingTime() <= 5 * 60 * 1000 + 1000);
        h_->clock.set({2026, 12, 13, 9, 34, 0});
        alarm->check();
        QVERIFY(!window->isVisible());
        h_->clock.set({2026, 12, 13, 9, 35, 0});
        alarm->check(); // no notification service here: our own window again
        QVERIFY(window->isVisible());
        QCOMPARE(window->list()->count(), 1);
        QVERIFY(alarm->snoozed().empty());

        h_->form->showPage(QStringLiteral("ListTodoGroupBox"));
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("OpenReminder")),
                          Qt::LeftButton);
        QCOMPARE(h_->form->visiblePage(), QStringLiteral("SchedulerGroupBox"));
        QCOMPARE(page()->date(), QDate(2026, 12, 13));
        QVERIFY(!window->isVisible());
        // The appointment itself is open, to be looked at.
        auto* dialog = h_->form->findChild<QDialog*>(QStringLiteral("AppointmentDialog"));
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        dialog->reject();
    }
};

QTEST_MAIN(SchedulePageTest)
#include "schedule_page_test.moc"
