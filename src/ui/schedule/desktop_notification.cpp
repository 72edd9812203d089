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

} // namespace

bool notifyDesktop(const std::vector<DueReminder>& reminders) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(service))
        return false;
    QDBusInterface notifications(service, QStringLiteral("/org/freedesktop/Notifications"), service,
                                 bus);
    for (const DueReminder& reminder : reminders) {
        const QDBusReply<uint> reply =
            notifications.call(QStringLiteral("Notify"), QStringLiteral("Kelvaro"), uint(0),
                               QStringLiteral("appointment-soon"), QStringLiteral("Appointment"),
                               ReminderWindow::lineFor(reminder), QStringList(), QVariantMap(), -1);
        if (!reply.isValid())
            return false;
    }
    return true;
}

} // namespace kelvaro
