// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QSocketNotifier;

namespace kelvaro {

// Turns SIGTERM and SIGHUP into a Qt signal on the event loop, so logout and shutdown save
// like any other exit instead of killing the process mid-write.
class SessionGuard final : public QObject {
    Q_OBJECT
public:
    explicit SessionGuard(QObject* parent = nullptr);
    ~SessionGuard() override;

signals:
    void sessionEnding();

private:
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace kelvaro
