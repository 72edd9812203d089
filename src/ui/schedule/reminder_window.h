// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/schedule/appointment_reminders.h"

#include <QDialog>
#include <vector>

class QListWidget;

namespace kelvaro {

// The reminders of the appointments that fell due, in a small window of our own: where no
// notification service runs, and for those missed while the program was not running.
// Reminders that come while it is open join the list.
class ReminderWindow final : public QDialog {
    Q_OBJECT
public:
    explicit ReminderWindow(QWidget* parent = nullptr);

    static constexpr int snoozeMinutes = 5;

    void add(const std::vector<DueReminder>& reminders);
    QListWidget* list() const { return list_; }
    // The reminders listed, in the list's order.
    const std::vector<DueReminder>& reminders() const { return reminders_; }
    // The buttons' acts on the selected reminders (all of them when none is selected).
    void openChosen();
    void snoozeChosen();

    // "09:00 Dentist (Main Street 4)", or "All day: ..." for an all-day appointment.
    static QString lineFor(const DueReminder& reminder);

signals:
    // Show this appointment in the window.
    void openRequested(const DueReminder& reminder);
    // Show these again in snoozeMinutes.
    void snoozeRequested(const std::vector<DueReminder>& reminders);

private:
    std::vector<int> chosenRows() const;
    void removeRows(const std::vector<int>& rows);

    QListWidget* list_ = nullptr;
    std::vector<DueReminder> reminders_;
};

} // namespace kelvaro
