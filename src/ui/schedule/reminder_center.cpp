#include "ui/schedule/reminder_center.h"

#include "core/schedule/schedule_time.h"
#include "ui/schedule/desktop_notification.h"
#include "ui/schedule/reminder_alarm.h"
#include "ui/schedule/reminder_window.h"
#include "ui/shell/settings_store.h"

#include <QWidget>

namespace kelvaro {

namespace {

// Up to when the reminders were shown, for the next start to show what it missed.
const QString shownUpToKey = QStringLiteral("Schedule/RemindersShownUpTo");

} // namespace

ReminderCenter::ReminderCenter(const AppointmentStore& store, const Clock& clock, QWidget* window)
    : QObject(window), windowParent_(window) {
    alarm_ = new ReminderAlarm(store, clock, this);
    notifier_ = new DesktopNotifier(this);
    connect(notifier_, &DesktopNotifier::openRequested, this, &ReminderCenter::openRequested);
    connect(notifier_, &DesktopNotifier::snoozeRequested, this, &ReminderCenter::snooze);
    alarm_->setShow(
        [this](const std::vector<DueReminder>& due, bool missed) { show(due, missed); });
    connect(alarm_, &ReminderAlarm::shownUpToChanged, this, [](const LocalDateTime& moment) {
        SettingsFile().setValue(shownUpToKey,
                                QString::fromStdString(scheduleTime::formatMinute(moment)));
    });
}

void ReminderCenter::appointmentsLoaded() {
    if (alarm_->isStarted()) {
        alarm_->rearm();
        return;
    }
    const QString stored = SettingsFile().value(shownUpToKey).toString();
    alarm_->start(scheduleTime::parseMinute(stored.toStdString()));
}

void ReminderCenter::appointmentsChanged() {
    alarm_->rearm();
}

void ReminderCenter::show(const std::vector<DueReminder>& due, bool missed) {
    // Missed ones belong together in one list rather than a burst of bubbles.
    if (!missed && notifier_->notify(due))
        return;
    if (!window_) {
        window_ = new ReminderWindow(windowParent_);
        connect(window_, &ReminderWindow::openRequested, this, &ReminderCenter::openRequested);
        connect(window_, &ReminderWindow::snoozeRequested, this, &ReminderCenter::snooze);
    }
    window_->add(due);
}

void ReminderCenter::snooze(const std::vector<DueReminder>& reminders) {
    alarm_->snooze(reminders, ReminderWindow::snoozeMinutes);
}

} // namespace kelvaro
