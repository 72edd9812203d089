// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/caldav/http_transport.h"

#include <QDialog>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace kelvaro {

// File > "Calendar Sync…": the calendar's URL, the user and the password, and a test of
// the connection that says plainly what went wrong. The test runs while the dialog goes on
// answering: it shows that it is under way, and Cancel ends it with the dialog.
class CalendarSyncDialog final : public QDialog {
    Q_OBJECT

public:
    // How the test reaches the server; tests give a fake one.
    using TransportFor =
        std::function<std::unique_ptr<HttpTransport>(const QString& user, const QString& password)>;

    CalendarSyncDialog(const QString& url, const QString& user, const QString& password,
                       TransportFor transportFor, QWidget* parent = nullptr);
    ~CalendarSyncDialog() override;

    QString url() const;
    QString user() const;
    QString password() const;
    // What the last test said, or that one is under way.
    QString status() const;
    bool testing() const { return test_ != nullptr; }

    // Starts a test; its answer comes later (testFinished).
    void testConnection();
    void done(int result) override;

signals:
    void testFinished();

private:
    struct Test;
    void testAnswered();
    void showTesting(bool testing);

    QLineEdit* url_;
    QLineEdit* user_;
    QLineEdit* password_;
    QLabel* status_;
    QProgressBar* busy_;
    QPushButton* testButton_;
    TransportFor transportFor_;
    std::shared_ptr<Test> test_; // the one under way
};

} // namespace kelvaro
