// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/schedule/appointment.h"
#include "core/schedule/appointment_editor.h"
#include "core/schedule/appointment_reminders.h"
#include "core/schedule/appointment_store.h"

#include <QDate>
#include <QGroupBox>
#include <QSet>
#include <QVector>
#include <functional>
#include <optional>
#include <string>

class QLabel;

namespace kelvaro {

class Clock;
class MessageService;
class MonthCalendar;
class ScheduleView;

// The page of both "Schedules" (today, looked at only) and "Setting Schedules" (a week,
// edited): the scheduler `myScheduler`, a day or week view with four month calendars
// beside it. One scheduler serves both: the item used last decides view and editing.
class SchedulePage final : public QGroupBox {
    Q_OBJECT
public:
    static constexpr int monthsShown = 4;

    SchedulePage(AppointmentStore& store, MessageService& messages, const Clock& clock,
                 QWidget* parent = nullptr);
    ~SchedulePage() override;

    // SchedulesClick: today alone in the day view, nothing can be changed.
    void schedulesClick();
    // SettingScheduleClick: the week of the date the scheduler is on, editable unless the
    // file failed to load.
    void settingScheduleClick();
    // After the start-up load: the views show what was read. Changes after it, whoever
    // makes them, are shown as the store announces them.
    void appointmentsLoaded();

    // The date the scheduler is on.
    QDate date() const { return date_; }
    bool isWeekView() const { return weekView_; }
    bool isReadOnly() const;
    ScheduleView* view() const { return view_; }
    MonthCalendar* dateNavigator(int index) const { return navigator_.value(index); }

    // The user's acts, as the view reports them.
    void createAppointment(const LocalDateTime& start, const LocalDateTime& end, bool allDay);
    void openOccurrence(const Occurrence& occurrence);
    void deleteOccurrence(const Occurrence& occurrence);
    void changeOccurrenceTime(const Occurrence& occurrence, const LocalDateTime& start,
                              const LocalDateTime& end);
    // A reminder's "Open": the window and this page shown, the appointment opened.
    void openReminder(const DueReminder& reminder);

signals:
    // The window and this page are to be shown.
    void pageWanted();
    // After every change of the appointments this page shows, made here, by the sync or by
    // another program, or loaded.
    void appointmentsEdited();

private:
    void showDate(const QDate& date);
    void showNavigatorMonths(int year, int month);
    void appointmentsChanged();
    bool hasOccurrences(const QDate& date);
    // Opens the dialog; on OK `store` gets the fields and the series' rule, and what it says
    // it removed is told. A rule is only offered for a new appointment or a series, never for
    // one occurrence.
    void
    editFields(const AppointmentFields& fields, bool readOnly,
               const std::optional<std::string>& rule,
               std::function<SeriesChange(const AppointmentFields&, const std::string&)> store);
    // Opens the occurrence, or its series, in the dialog.
    void openAs(const Occurrence& occurrence, OccurrenceChoice choice, bool readOnly);
    // Asks whether an act is meant for this occurrence or the whole series, without
    // blocking; runs the answer's action, nothing on Cancel or once the page is gone.
    void askOccurrenceOrSeries(const QString& question, const QString& occurrenceText,
                               const QString& seriesText, std::function<void()> onOccurrence,
                               std::function<void()> onSeries);

    AppointmentStore& store_;
    AppointmentStore::ListenerId listener_ = 0;
    AppointmentEditor editor_;
    MessageService& messages_;
    const Clock& clock_;
    QWidget* scheduler_ = nullptr;
    QLabel* readOnlyNotice_ = nullptr;
    ScheduleView* view_ = nullptr;
    QVector<MonthCalendar*> navigator_;
    QDate date_;
    QDate firstMonth_; // the month of the top calendar, its first day
    bool weekView_ = false;
    bool readOnlyMode_ = true;
    // The days with occurrences over all the days the calendars show, expanded at once and
    // again only after a change or when they show other months, never at every paint.
    QSet<QDate> busyDays_;
    QDate busyFrom_;
    QDate busyTo_; // not included
};

} // namespace kelvaro
