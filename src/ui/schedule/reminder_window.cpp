#include "ui/schedule/reminder_window.h"

#include "ui/schedule/local_time.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QVBoxLayout>

namespace kelvaro {

ReminderWindow::ReminderWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ReminderWindow"));
    setWindowTitle(QStringLiteral("Kelvaro - Reminders"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    list_ = new QListWidget;
    list_->setObjectName(QStringLiteral("ReminderList"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    connect(buttons, &QDialogButtonBox::rejected, this, [this] {
        list_->clear();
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
    for (const DueReminder& reminder : reminders)
        list_->addItem(lineFor(reminder));
    show();
    raise();
}

} // namespace kelvaro
