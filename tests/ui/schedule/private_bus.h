// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace kelvaro::testing {

// A D-Bus message bus of the test's own (dbus-daemon), so the tests need no session bus
// and never meet the desktop's notification service. It starts no service by itself.
class PrivateBus final {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool isRunning() const { return !address_.isEmpty(); }
    // Why it did not start, for the test's message.
    QString failure() const { return failure_; }
    QString address() const { return address_; }

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QString address_;
    QString failure_;
};

} // namespace kelvaro::testing
