// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/schedule/appointment_reminders.h"

#include <QObject>
#include <vector>

class QDBusConnection;
class QWidget;

namespace kelvaro {

class AppointmentStore;
class Clock;
class DesktopNotifier;
class ReminderAlarm;
class ReminderWindow;

// The appointment reminders of the running program: the alarm, and the desktop's
// notifications or, where there are none, a window of reminders. They run from the start
// whether or not the schedule page has been built.
class ReminderCenter final : public QObject {
    Q_OBJECT
public:
    // The window of reminders is a window of `window`'s; the notifications go to the service
    // on the session bus, or on `bus`.
    ReminderCenter(const AppointmentStore& store, const Clock& clock, QWidget* window);
    ReminderCenter(const AppointmentStore& store, const Clock& clock, QWidget* window,
                   const QDBusConnection& bus);

    // After a load of the appointments: the first shows what fell due while the program was
    // not running and waits for the next; later ones look again for the next.
    void appointmentsLoaded();
    // The appointments changed: the next reminder may be another.
    void appointmentsChanged();

    ReminderAlarm* alarm() const { return alarm_; }
    // None before the first reminder it shows.
    ReminderWindow* window() const { return window_; }
    DesktopNotifier* notifier() const { return notifier_; }

signals:
    // A reminder's "Open": its appointment is to be shown.
    void openRequested(const DueReminder& reminder);

private:
    void show(const std::vector<DueReminder>& due, bool missed);
    // In the window of our own.
    void list(const std::vector<DueReminder>& due);
    void snooze(const std::vector<DueReminder>& reminders);

    QWidget* windowParent_;
    ReminderAlarm* alarm_ = nullptr;
    DesktopNotifier* notifier_ = nullptr;
    ReminderWindow* window_ = nullptr;
};

} // namespace kelvaro
