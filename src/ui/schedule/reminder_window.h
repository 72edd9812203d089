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

    void add(const std::vector<DueReminder>& reminders);
    QListWidget* list() const { return list_; }

    // "09:00 Dentist (Main Street 4)", or "All day: ..." for an all-day appointment.
    static QString lineFor(const DueReminder& reminder);

private:
    QListWidget* list_ = nullptr;
};

} // namespace kelvaro
