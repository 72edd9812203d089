// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/schedule/desktop_notification.h"

#include "ui/schedule/local_time.h"
#include "ui/schedule/reminder_window.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QGuiApplication>
#include <QLocale>
#include <QTimer>
#include <QVariantMap>

namespace kelvaro {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString openAction = QStringLiteral("open");
const QString snoozeAction = QStringLiteral("snooze");
// What a click on the bubble itself invokes: the same as "Open".
const QString defaultAction = QStringLiteral("default");

// Why the service closed a bubble.
constexpr uint closedExpired = 1;
constexpr uint closedUndefined = 4;

// The bus's own limit for an answer; one that comes after answerWait_ is only withdrawn.
constexpr int lateAnswerMs = 120 * 1000;

enum Urgency : uchar { normal = 1, critical = 2 };

QDBusMessage methodCall(const QString& method) {
    return QDBusMessage::createMethodCall(service, path, service, method);
}

} // namespace

DesktopNotifier::DesktopNotifier(QObject* parent)
    : DesktopNotifier(QDBusConnection::sessionBus(), parent) {}

DesktopNotifier::DesktopNotifier(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), bus_(bus) {}

QString DesktopNotifier::summaryFor(const DueReminder& reminder) {
    return QString::fromStdString(reminder.occurrence.fields.subject);
}

QString DesktopNotifier::bodyFor(const DueReminder& reminder, bool markup) {
    const AppointmentFields& f = reminder.occurrence.fields;
    QString body = QLocale().toString(localTime::dateOf(f.start), QLocale::ShortFormat);
    body += f.allDay
                ? QStringLiteral(" all day")
                : QLatin1Char(' ') + localTime::timeOf(f.start).toString(QStringLiteral("HH:mm"));
    if (!f.location.empty())
        body += QLatin1Char('\n') + QString::fromStdString(f.location);
    return markup ? body.toHtmlEscaped() : body;
}

void DesktopNotifier::listen() {
    if (listening_)
        return;
    bus_.connect(service, path, service, QStringLiteral("ActionInvoked"), this,
                 SLOT(actionInvoked(uint, QString)));
    bus_.connect(service, path, service, QStringLiteral("NotificationClosed"), this,
                 SLOT(notificationClosed(uint, uint)));
    listening_ = true;
}

void DesktopNotifier::notify(const std::vector<DueReminder>& reminders) {
    if (reminders.empty())
        return;
    auto batch = std::make_shared<Batch>();
    batch->reminders = reminders;
    if (!bus_.isConnected()) {
        giveUp(batch);
        return;
    }
    listen();
    if (markup_) {
        sendNext(batch);
        return;
    }
    // The capabilities also tell whether a service runs at all, without a blocking look.
    call(
        methodCall(QStringLiteral("GetCapabilities")),
        [this, batch](const QDBusMessage& reply) {
            const QStringList capabilities = reply.arguments().value(0).toStringList();
            markup_ = capabilities.contains(QStringLiteral("body-markup"));
            sendNext(batch);
        },
        [this, batch] { giveUp(batch); }, {});
}

void DesktopNotifier::sendNext(const std::shared_ptr<Batch>& batch) {
    if (batch->next == batch->reminders.size())
        return;
    const DueReminder& reminder = batch->reminders[batch->next];
    const bool atTheStart = !(reminder.moment < reminder.occurrence.fields.start);
    QString desktopEntry = QGuiApplication::desktopFileName();
    if (desktopEntry.isEmpty())
        desktopEntry = QStringLiteral("kelvaro");
    const QVariantMap hints{
        {QStringLiteral("urgency"), QVariant::fromValue(uchar(atTheStart ? critical : normal))},
        // Kept by the service until the person answers, even after an action.
        {QStringLiteral("resident"), true},
        {QStringLiteral("desktop-entry"), desktopEntry},
        {QStringLiteral("category"), QStringLiteral("x-kelvaro.reminder")}};
    const QStringList actions{
        defaultAction, QStringLiteral("Open"),
        openAction,    QStringLiteral("Open"),
        snoozeAction,  QStringLiteral("Snooze %1 minutes").arg(ReminderWindow::snoozeMinutes)};
    QDBusMessage message = methodCall(QStringLiteral("Notify"));
    message << QStringLiteral("Kelvaro") << uint(0) << QStringLiteral("appointment-soon")
            << summaryFor(reminder) << bodyFor(reminder, markup_.value_or(false)) << actions
            << hints << int(0); // 0: never expires
    call(
        message,
        [this, batch](const QDBusMessage& reply) {
            const uint id = reply.arguments().value(0).toUInt();
            shown_.insert(id, batch->reminders[batch->next]);
            ++batch->next;
            sendNext(batch);
        },
        [this, batch] { giveUp(batch); },
        // Its reminder is in our window by now: the bubble would show it twice.
        [this](const QDBusMessage& reply) { withdraw(reply.arguments().value(0).toUInt()); });
}

// The rest of the batch goes to our window, once; those already shown stay bubbles.
void DesktopNotifier::giveUp(const std::shared_ptr<Batch>& batch) {
    // Another service may take over; its capabilities are asked again.
    markup_.reset();
    const std::vector<DueReminder> rest(batch->reminders.begin() + std::ptrdiff_t(batch->next),
                                        batch->reminders.end());
    batch->next = batch->reminders.size();
    if (!rest.empty())
        emit notShown(rest);
}

void DesktopNotifier::call(const QDBusMessage& message, Answered answered,
                           std::function<void()> failed, Answered late) {
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message, lateAnswerMs), this);
    auto* timer = new QTimer(watcher);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [watcher, failed] {
        watcher->setProperty("late", true);
        failed();
    });
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [watcher, timer, answered, failed, late] {
                watcher->deleteLater();
                timer->stop();
                const QDBusMessage reply = watcher->reply();
                const bool ok = reply.type() == QDBusMessage::ReplyMessage;
                if (watcher->property("late").toBool()) {
                    if (ok && late)
                        late(reply);
                } else if (ok) {
                    answered(reply);
                } else {
                    failed();
                }
            });
    timer->start(answerWait_);
}

void DesktopNotifier::withdraw(uint id) {
    QDBusMessage message = methodCall(QStringLiteral("CloseNotification"));
    message << id;
    bus_.send(message);
}

void DesktopNotifier::actionInvoked(uint id, const QString& action) {
    const auto found = shown_.constFind(id);
    if (found == shown_.constEnd())
        return; // another program's notification, or one withdrawn
    const DueReminder reminder = *found;
    shown_.remove(id);
    // A resident bubble stays after an action until it is closed.
    withdraw(id);
    if (action == openAction || action == defaultAction)
        emit openRequested(reminder);
    else if (action == snoozeAction)
        emit snoozeRequested({reminder});
}

void DesktopNotifier::notificationClosed(uint id, uint reason) {
    const auto found = shown_.constFind(id);
    if (found == shown_.constEnd())
        return;
    const DueReminder reminder = *found;
    shown_.remove(id);
    // Dismissed by the person, or withdrawn by us, it was seen; expired or dropped by the
    // service, nobody answered it, so it stays pending in our window.
    if (reason == closedExpired || reason == closedUndefined)
        emit notShown({reminder});
}

} // namespace kelvaro
