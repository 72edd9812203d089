// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/schedule/reminder_center.h"

#include "core/schedule/schedule_time.h"
#include "ui/base/settings_store.h"
#include "ui/schedule/desktop_notification.h"
#include "ui/schedule/reminder_alarm.h"
#include "ui/schedule/reminder_window.h"

#include <QDBusConnection>
#include <QWidget>

namespace kelvaro {

namespace {

// Up to when the reminders were shown, for the next start to show what it missed.
const QString shownUpToKey = QStringLiteral("Schedule/RemindersShownUpTo");
// The snoozed reminders, by occurrence, with the moment each is to come again.
const QString snoozedKey = QStringLiteral("Schedule/SnoozedReminders");
// Names of the three fields inside each entry of the snoozed array.
const QString snoozedAppointment = QStringLiteral("Appointment");
const QString snoozedOccurrence = QStringLiteral("Occurrence");
const QString snoozedUntil = QStringLiteral("Until");

// Moments are stored as text to the minute, in the form formatMinute writes and parseMinute reads.
QString minuteText(const LocalDateTime& moment) {
    return QString::fromStdString(scheduleTime::formatMinute(moment));
}

// Whatever parseMinute cannot read comes back as no value.
std::optional<LocalDateTime> minuteOf(const QVariant& value) {
    return scheduleTime::parseMinute(value.toString().toStdString());
}

std::vector<SnoozedReminder> readSnoozed() {
    SettingsFile settings;
    std::vector<SnoozedReminder> snoozed;
    // beginReadArray gives the number of entries stored under the key.
    const int count = settings.beginReadArray(snoozedKey);
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        const QString uid = settings.value(snoozedAppointment).toString();
        const auto occurrence = minuteOf(settings.value(snoozedOccurrence));
        const auto until = minuteOf(settings.value(snoozedUntil));
        // An entry spoilt by hand is dropped rather than guessed at.
        if (!uid.isEmpty() && occurrence && until)
            snoozed.push_back({{uid.toStdString(), *occurrence}, *until});
    }
    settings.endArray();
    return snoozed;
}

void writeSnoozed(const std::vector<SnoozedReminder>& snoozed) {
    SettingsFile settings;
    // Removed first, so no entries of a longer earlier list remain past the new count.
    settings.remove(snoozedKey);
    settings.beginWriteArray(snoozedKey, int(snoozed.size()));
    for (int i = 0; i < int(snoozed.size()); ++i) {
        const SnoozedReminder& one = snoozed[std::size_t(i)];
        settings.setArrayIndex(i);
        settings.setValue(snoozedAppointment, QString::fromStdString(one.key.uid));
        settings.setValue(snoozedOccurrence, minuteText(one.key.originalStart));
        settings.setValue(snoozedUntil, minuteText(one.until));
    }
    settings.endArray();
}

} // namespace

ReminderCenter::ReminderCenter(const AppointmentStore& store, const Clock& clock, QWidget* window)
    : ReminderCenter(store, clock, window, QDBusConnection::sessionBus()) {}

// The parent window owns the center, and windowParent_ keeps it for the reminder window made
// later.
ReminderCenter::ReminderCenter(const AppointmentStore& store, const Clock& clock, QWidget* window,
                               const QDBusConnection& bus)
    : QObject(window), windowParent_(window) {
    alarm_ = new ReminderAlarm(store, clock, this);
    notifier_ = new DesktopNotifier(bus, this);
    // Bubbles the desktop does not show come back as notShown and go to the window list.
    connect(notifier_, &DesktopNotifier::openRequested, this, &ReminderCenter::openRequested);
    connect(notifier_, &DesktopNotifier::snoozeRequested, this, &ReminderCenter::snooze);
    connect(notifier_, &DesktopNotifier::notShown, this, &ReminderCenter::list);
    alarm_->setShow(
        [this](const std::vector<DueReminder>& due, bool missed) { show(due, missed); });
    // Each advance is written at once, so the next start finds the latest moment.
    connect(alarm_, &ReminderAlarm::shownUpToChanged, this, [](const LocalDateTime& moment) {
        SettingsFile().setValue(shownUpToKey, minuteText(moment));
    });
    // The whole list is written again on every change, from the live snoozes plus those kept
    // aside.
    connect(alarm_, &ReminderAlarm::snoozedChanged, this,
            [this] { writeSnoozed(alarm_->snoozedToKeep()); });
}

void ReminderCenter::appointmentsLoaded() {
    // Only the first load starts the alarm with the saved moment and snoozes; later loads only
    // look again for the next reminder.
    if (alarm_->isStarted()) {
        alarm_->rearm();
        return;
    }
    // With no saved moment, or one that does not parse, start begins from now, and nothing counts
    // as missed.
    alarm_->start(minuteOf(SettingsFile().value(shownUpToKey)), readSnoozed());
}

void ReminderCenter::appointmentsChanged() {
    alarm_->rearm();
}

void ReminderCenter::show(const std::vector<DueReminder>& due, bool missed) {
    // Missed ones belong together in one list rather than a burst of bubbles. Those the
    // desktop does not show, or lets go unanswered, come back to the list through notShown.
    if (missed)
        list(due);
    else
        notifier_->notify(due);
}

void ReminderCenter::list(const std::vector<DueReminder>& due) {
    // Made on the first reminder listed, as a child of the window the center was given; after that
    // it is reused.
    if (!window_) {
        window_ = new ReminderWindow(windowParent_);
        connect(window_, &ReminderWindow::openRequested, this, &ReminderCenter::openRequested);
        connect(window_, &ReminderWindow::snoozeRequested, this, &ReminderCenter::snooze);
    }
    window_->add(due);
}

void ReminderCenter::snooze(const std::vector<DueReminder>& reminders) {
    // Snoozes from the notifier use the window's snooze length too.
    alarm_->snooze(reminders, ReminderWindow::snoozeMinutes);
}

} // namespace kelvaro
