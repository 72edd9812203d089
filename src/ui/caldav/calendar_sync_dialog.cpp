// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/caldav/calendar_sync_dialog.h"

#include "core/base/error.h"
#include "core/caldav/caldav_client.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kelvaro {

CalendarSyncDialog::CalendarSyncDialog(const QString& url, const QString& user,
                                       const QString& password, TransportFor transportFor,
                                       QWidget* parent)
    : QDialog(parent), transportFor_(std::move(transportFor)) {
    setObjectName(QStringLiteral("CalendarSyncDialog"));
    setWindowTitle(QStringLiteral("Calendar Sync"));
    url_ = new QLineEdit(url);
    url_->setObjectName(QStringLiteral("CalDavUrlEdit"));
    url_->setPlaceholderText(QStringLiteral("https://example.com/calendars/me/personal/"));
    user_ = new QLineEdit(user);
    user_->setObjectName(QStringLiteral("CalDavUserEdit"));
    password_ = new QLineEdit(password);
    password_->setObjectName(QStringLiteral("CalDavPasswordEdit"));
    password_->setEchoMode(QLineEdit::Password);
    auto* test = new QPushButton(QStringLiteral("&Test connection"));
    test->setObjectName(QStringLiteral("TestConnectionButton"));
    status_ = new QLabel;
    status_->setObjectName(QStringLiteral("CalDavStatusLabel"));
    status_->setWordWrap(true);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Calendar &URL:"), url_);
    form->addRow(QStringLiteral("&User:"), user_);
    form->addRow(QStringLiteral("&Password:"), password_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->addButton(test, QDialogButtonBox::ActionRole);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(status_);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(test, &QPushButton::clicked, this, &CalendarSyncDialog::testConnection);
}

QString CalendarSyncDialog::url() const {
    return url_->text().trimmed();
}

QString CalendarSyncDialog::user() const {
    return user_->text().trimmed();
}

QString CalendarSyncDialog::password() const {
    return password_->text();
}

QString CalendarSyncDialog::status() const {
    return status_->text();
}

void CalendarSyncDialog::testConnection() {
    status_->setText(QStringLiteral("Connecting\u2026"));
    try {
        const std::unique_ptr<HttpTransport> transport = transportFor_(user(), password());
        const CalendarCollection found = CalDavClient::discover(*transport, url().toStdString());
        const QString name = found.displayName.empty()
                                 ? QString()
                                 : QStringLiteral(" \"") +
                                       QString::fromStdString(found.displayName) + QLatin1Char('"');
        status_->setText(QStringLiteral("Connected: the calendar") + name + QStringLiteral(" at ") +
                         QString::fromStdString(found.url.text()) + QLatin1Char('.'));
    } catch (const Error& e) {
        status_->setText(QString::fromStdString(e.what()) + QLatin1Char('.'));
    }
}

} // namespace kelvaro
