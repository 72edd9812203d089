// SPDX-License-Identifier: GPL-3.0-or-later
#include "fake_notification_server.h"

namespace kelvaro::testing {

namespace {

// The well-known name and object path of the desktop notification protocol; the notifier reaches
// the server through them.
const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");

} // namespace

// A connection of its own, under its own name, so the server is a different peer on the bus from
// the client it answers.
FakeNotificationServer::FakeNotificationServer(const QString& address)
    : bus_(QDBusConnection::connectToBus(address, QStringLiteral("fake-notification-server"))) {
    // Registered only when all three steps succeed; the && stops at the first one that fails.
    // ExportAllSlots makes the public slots the service's methods.
    registered_ = bus_.isConnected() &&
                  bus_.registerObject(path, this, QDBusConnection::ExportAllSlots) &&
                  bus_.registerService(service);
}

// Gives up the name and closes the connection, so the next test's server can register again.
FakeNotificationServer::~FakeNotificationServer() {
    bus_.unregisterService(service);
    bus_.unregisterObject(path);
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-notification-server"));
}

// Qt passes the calling message as the last argument; a delayed reply makes Qt ignore the returned
// value, and answerHeld answers later.
QStringList FakeNotificationServer::GetCapabilities(const QDBusMessage& message) {
    if (holdCapabilities) {
        message.setDelayedReply(true);
        heldCapabilities_ << message;
        return {};
    }
    return capabilities;
}

uint FakeNotificationServer::Notify(const QString& appName, uint, const QString& icon,
                                    const QString& summary, const QString& body,
                                    const QStringList& actions, const QVariantMap& hints,
                                    int timeout, const QDBusMessage& message) {
    // Counts every call, held and failed ones too, so failNotifyFrom counts from the first: with
    // 2, call 1 returns id 1 and calls 2 and on get errors.
    ++notifyCalls_;
    const uint id = ++lastId_;
    // Recorded before it fails or is held, so the test sees what it was asked to show.
    bubbles << Bubble{id, appName, icon, summary, body, actions, hints, timeout};
    if (failNotifyFrom > 0 && notifyCalls_ >= failNotifyFrom) {
        message.setDelayedReply(true);
        // The error goes out at once; marking the reply delayed keeps Qt from also sending the 0
        // returned below.
        bus_.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"),
                                           QStringLiteral("too many notifications")));
        return 0;
    }
    if (holdNotify) {
        message.setDelayedReply(true);
        heldNotify_ << qMakePair(message, id);
        return 0;
    }
    return id;
}

void FakeNotificationServer::CloseNotification(uint id) {
    // Recorded as a withdrawal by the client, then reported closed with reason 3, closed by a
    // call, as the protocol numbers it.
    closedByClient << id;
    close(id, 3);
}

QString FakeNotificationServer::GetServerInformation(QString& vendor, QString& version,
                                                     QString& specVersion) {
    vendor = QStringLiteral("Kelvaro tests");
    version = QStringLiteral("1");
    specVersion = QStringLiteral("1.2");
    return QStringLiteral("fake");
}

void FakeNotificationServer::answerHeld() {
    // Held calls are answered with the capabilities as they are now, not as they were when the
    // call came.
    for (const QDBusMessage& message : std::as_const(heldCapabilities_))
        bus_.send(message.createReply(capabilities));
    heldCapabilities_.clear();
    // Each held Notify gets the id it was given when it came.
    for (const auto& [message, id] : std::as_const(heldNotify_))
        bus_.send(message.createReply(id));
    heldNotify_.clear();
}

void FakeNotificationServer::invokeAction(uint id, const QString& action) {
    emitSignal(QStringLiteral("ActionInvoked"), {id, action});
}

void FakeNotificationServer::close(uint id, uint reason) {
    emitSignal(QStringLiteral("NotificationClosed"), {id, reason});
}

// Sent from the service's path, with the service's name as its interface.
void FakeNotificationServer::emitSignal(const QString& name, const QList<QVariant>& arguments) {
    QDBusMessage signal = QDBusMessage::createSignal(path, service, name);
    signal.setArguments(arguments);
    bus_.send(signal);
}

} // namespace kelvaro::testing
