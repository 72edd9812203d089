// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/schedule/appointment_reminders.h"

#include <QDBusConnection>
#include <QMap>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QDBusMessage;

namespace kelvaro {

// Hands each reminder to the desktop's notification service (freedesktop.org, over the
// session bus) as a bubble that stays until the person answers it, with the actions "Open"
// and "Snooze 5 minutes", and reports which the person chose. The service is never waited
// for: a reminder it does not take within answerWaitMs, or lets go unanswered, comes back
// through notShown for the window of our own.
class DesktopNotifier final : public QObject {
    Q_OBJECT
public:
    // Long enough for a busy desktop, short enough that a reminder is not late.
    static constexpr int answerWaitMs = 3000;

    explicit DesktopNotifier(QObject* parent = nullptr);
    DesktopNotifier(const QDBusConnection& bus, QObject* parent);

    void setAnswerWait(int ms) { answerWait_ = ms; }
    // One bubble for each, in order; returns at once.
    void notify(const std::vector<DueReminder>& reminders);
    // Bubbles shown and not yet answered.
    int unanswered() const { return int(shown_.size()); }

    // The bubble's title: the subject, as plain text.
    static QString summaryFor(const DueReminder& reminder);
    // The bubble's text: the day and time, and the place on a line of its own; escaped for
    // a service that reads markup, so a subject or place is never taken for markup.
    static QString bodyFor(const DueReminder& reminder, bool markup);

signals:
    void openRequested(const DueReminder& reminder);
    void snoozeRequested(const std::vector<DueReminder>& reminders);
    // These were not shown, or were closed by the service before the person answered them.
    void notShown(const std::vector<DueReminder>& reminders);

private slots:
    void actionInvoked(uint id, const QString& action);
    void notificationClosed(uint id, uint reason);

private:
    struct Batch {
        std::vector<DueReminder> reminders;
        std::size_t next = 0;
    };
    using Answered = std::function<void(const QDBusMessage& reply)>;

    // Calls the service without waiting: `answered` with its answer, `failed` on an error or
    // when no answer came within answerWait_, and `late` with an answer that came after.
    void call(const QDBusMessage& message, Answered answered, std::function<void()> failed,
              Answered late);
    void sendNext(const std::shared_ptr<Batch>& batch);
    void giveUp(const std::shared_ptr<Batch>& batch);
    void withdraw(uint id);
    void listen();

    QDBusConnection bus_;
    int answerWait_ = answerWaitMs;
    QMap<uint, DueReminder> shown_;
    // Whether the service reads markup in the body; unknown until it said.
    std::optional<bool> markup_;
    bool listening_ = false;
};

} // namespace kelvaro
