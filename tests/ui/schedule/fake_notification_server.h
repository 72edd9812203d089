// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace kelvaro::testing {

// A desktop notification service (org.freedesktop.Notifications) on a bus of the test's,
// that records what it is sent and answers as the test tells it: at once, never (until
// the test lets the held calls through), or with an error from a given bubble on.
class FakeNotificationServer final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Bubble {
        uint id = 0;
        QString appName;
        QString icon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int timeout = -1;
    };

    // Takes the service's name on a connection of its own to `address`.
    explicit FakeNotificationServer(const QString& address);
    ~FakeNotificationServer() override;

    bool isRegistered() const { return registered_; }
    QStringList capabilities = {QStringLiteral("actions"), QStringLiteral("body")};
    // Calls are held unanswered, as by a service that hangs.
    bool holdCapabilities = false;
    bool holdNotify = false;
    // The Notify call with this number (from 1) and later ones fail; 0: none fails.
    int failNotifyFrom = 0;

    // What it showed (or was asked to show, for a held or failed call), in order.
    QList<Bubble> bubbles;
    // The ids of the bubbles the client closed itself.
    QList<uint> closedByClient;

    // Answers the held calls, as a service that was only slow.
    void answerHeld();
    // The service's signals, as when the person answers a bubble or it goes.
    void invokeAction(uint id, const QString& action);
    void close(uint id, uint reason);

public slots:
    QStringList GetCapabilities(const QDBusMessage& message);
    uint Notify(const QString& appName, uint replacesId, const QString& icon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int timeout, const QDBusMessage& message);
    void CloseNotification(uint id);
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion);

private:
    void emitSignal(const QString& name, const QList<QVariant>& arguments);

    QDBusConnection bus_;
    bool registered_ = false;
    QList<QDBusMessage> heldCapabilities_;
    QList<QPair<QDBusMessage, uint>> heldNotify_;
    uint lastId_ = 0;
    int notifyCalls_ = 0;
};

} // namespace kelvaro::testing
