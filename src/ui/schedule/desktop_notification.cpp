#include "ui/schedule/desktop_notification.h"

#include "ui/schedule/reminder_window.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QVariantMap>

namespace kelvaro {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString openAction = QStringLiteral("open");
const QString snoozeAction = QStringLiteral("snooze");

} // namespace

DesktopNotifier::DesktopNotifier(QObject* parent) : QObject(parent) {}

bool DesktopNotifier::notify(const std::vector<DueReminder>& reminders) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(service))
        return false;
    if (!listening_) {
        bus.connect(service, path, service, QStringLiteral("ActionInvoked"), this,
                    SLOT(actionInvoked(uint,QString)));
        bus.connect(service, path, service, QStringLiteral("NotificationClosed"), this,
                    SLOT(notificationClosed(uint,uint)));
        listening_ = true;
    }
    QDBusInterface notifications(service, path, service, bus);
    const QStringList actions{openAction, QStringLiteral("Open"), snoozeAction,
                              QStringLiteral("Snooze %1 minutes").arg(ReminderWindow::snoozeMinutes)};
    for (const DueReminder& reminder : reminders) {
        const QDBusReply<uint> reply =
            notifications.call(QStringLiteral("Notify"), QStringLiteral("Kelvaro"), uint(0),
                               QStringLiteral("appointment-soon"), QStringLiteral("Appointment"),
                               ReminderWindow::lineFor(reminder), actions, QVariantMap(), -1);
        if (!reply.isValid())
            return false;
        shown_.insert(reply.value(), reminder);
    }
    return true;
}

void DesktopNotifier::actionInvoked(uint id, const QString& action) {
    const auto found = shown_.constFind(id);
    if (found == shown_.constEnd())
        return; // another program's notification
    const DueReminder reminder = *found;
    shown_.remove(id);
    if (action == openAction)
        emit openRequested(reminder);
    else if (action == snoozeAction)
        emit snoozeRequested({reminder});
}

void DesktopNotifier::notificationClosed(uint id, uint) {
    shown_.remove(id);
}

} // namespace kelvaro
