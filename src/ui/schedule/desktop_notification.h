#pragma once

#include "core/schedule/appointment_reminders.h"

#include <QMap>
#include <QObject>
#include <vector>

namespace kelvaro {

// Hands each reminder to the desktop's notification service (freedesktop.org, over the
// session bus), with the actions "Open" and "Snooze 5 minutes", and reports which the user
// chose.
class DesktopNotifier final : public QObject {
    Q_OBJECT
public:
    explicit DesktopNotifier(QObject* parent = nullptr);

    // False when no service runs or it refused one: the caller shows them itself.
    bool notify(const std::vector<DueReminder>& reminders);

signals:
    void openRequested(const DueReminder& reminder);
    void snoozeRequested(const std::vector<DueReminder>& reminders);

private slots:
    void actionInvoked(uint id, const QString& action);
    void notificationClosed(uint id, uint reason);

private:
    QMap<uint, DueReminder> shown_;
    bool listening_ = false;
};

} // namespace kelvaro
