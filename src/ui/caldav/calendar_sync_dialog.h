// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/caldav/http_transport.h"

#include <QDialog>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kelvaro {

// File > "Calendar Sync…": the calendar's URL, the user and the password, and a test of
// the connection that says plainly what went wrong.
class CalendarSyncDialog final : public QDialog {
    Q_OBJECT

public:
    // How the test reaches the server; tests give a fake one.
    using TransportFor =
        std::function<std::unique_ptr<HttpTransport>(const QString& user, const QString& password)>;

    CalendarSyncDialog(const QString& url, const QString& user, const QString& password,
                       TransportFor transportFor, QWidget* parent = nullptr);

    QString url() const;
    QString user() const;
    QString password() const;
    // What the last test said.
    QString status() const;

    void testConnection();

private:
    QLineEdit* url_;
    QLineEdit* user_;
    QLineEdit* password_;
    QLabel* status_;
    TransportFor transportFor_;
};

} // namespace kelvaro
