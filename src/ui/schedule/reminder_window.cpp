// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/schedule/reminder_window.h"

#include "ui/schedule/local_time.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvaro {

ReminderWindow::ReminderWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ReminderWindow"));
    setWindowTitle(QStringLiteral("Kelvaro - Reminders"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    list_ = new QListWidget;
    list_->setObjectName(QStringLiteral("ReminderList"));
    // Several rows can be chosen at once, to snooze them together.
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    QPushButton* open = buttons->addButton(QStringLiteral("&Open"), QDialogButtonBox::ActionRole);
    open->setObjectName(QStringLiteral("OpenReminder"));
    QPushButton* snooze = buttons->addButton(QStringLiteral("&Snooze 5 minutes"),
                                             QDialogButtonBox::ActionRole);
    snooze->setObjectName(QStringLiteral("SnoozeReminder"));
    connect(open, &QPushButton::clicked, this, &ReminderWindow::openChosen);
    connect(snooze, &QPushButton::clicked, this, &ReminderWindow::snoozeChosen);
    connect(list_, &QListWidget::itemDoubleClicked, this, &ReminderWindow::openChosen);
    // Close drops every listed reminder, neither snoozing nor opening it; list_ and reminders_ are
    // cleared together to stay row for row.
    connect(buttons, &QDialogButtonBox::rejected, this, [this] {
        list_->clear();
        reminders_.clear();
        hide();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Appointments coming up:")));
    layout->addWidget(list_);
    layout->addWidget(buttons);
    resize(360, 220);
}

QString ReminderWindow::lineFor(const DueReminder& reminder) {
    const AppointmentFields& f = reminder.occurrence.fields;
    const QLocale locale;
    // Short date, then either " all day" or the 24-hour start time, then the subject and the
    // location in brackets when there is one.
    QString when = locale.toString(localTime::dateOf(f.start), QLocale::ShortFormat);
    when += f.allDay
                ? QStringLiteral(" all day")
                : QLatin1Char(' ') + localTime::timeOf(f.start).toString(QStringLiteral("HH:mm"));
    QString text = when + QLatin1Char(' ') + QString::fromStdString(f.subject);
    if (!f.location.empty())
        text += QStringLiteral(" (") + QString::fromStdString(f.location) + QLatin1Char(')');
    return text;
}

void ReminderWindow::add(const std::vector<DueReminder>& reminders) {
    for (const DueReminder& reminder : reminders) {
        // Row i of list_ is always reminders_[i]; every add and removal keeps both in step.
        list_->addItem(lineFor(reminder));
        reminders_.push_back(reminder);
    }
    // Shown and raised on every add, even when already open, so new reminders are seen.
    show();
    raise();
}

std::vector<int> ReminderWindow::chosenRows() const {
    std::vector<int> rows;
    for (int row = 0; row < list_->count(); ++row)
        if (list_->item(row)->isSelected())
            rows.push_back(row);
    // With nothing selected, every row is chosen; rows stay in ascending order.
    if (rows.empty())
        for (int row = 0; row < list_->count(); ++row)
            rows.push_back(row);
    return rows;
}

void ReminderWindow::removeRows(const std::vector<int>& rows) {
    // Rows are removed from the last up, so removing one does not move those still to come; {1, 3}
    // removes 3, then 1.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        delete list_->takeItem(*row);
        reminders_.erase(reminders_.begin() + *row);
    }
    if (reminders_.empty())
        hide();
}

void ReminderWindow::openChosen() {
    const std::vector<int> rows = chosenRows();
    // Empty only when the list is empty.
    if (rows.empty())
        return;
    // One appointment can be shown at a time: the first chosen.
    const DueReminder reminder = reminders_[std::size_t(rows.front())];
    removeRows({rows.front()});
    emit openRequested(reminder);
}

void ReminderWindow::snoozeChosen() {
    const std::vector<int> rows = chosenRows();
    std::vector<DueReminder> snoozed;
    for (const int row : rows)
        snoozed.push_back(reminders_[std::size_t(row)]);
    // The rows leave the window before the request goes out, so the window no longer holds them
    // when they come back due.
    removeRows(rows);
    if (!snoozed.empty())
        emit snoozeRequested(snoozed);
}

} // namespace kelvaro
