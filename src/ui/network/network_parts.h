// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/caldav/http_transport.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace kelvaro {

// What the calendar sync needs of Qt Network and of the desktop's secret store. They live in
// a module of their own, loaded when the sync first needs them, so that neither they nor the
// Kerberos, proxy and resolver libraries Qt Network brings along are in the process before.
// Only inline code here: the module needs nothing of the program.
class NetworkParts {
public:
    virtual ~NetworkParts() = default;

    // HTTP for the calendar sync, with the credentials it answers the server's challenge
    // with. Its answers come from the event loop.
    virtual std::unique_ptr<HttpTransport> httpTransport(const QString& user,
                                                         const QString& password) = 0;
    // The calendar password kept in the desktop's secret store, told to `done` later, while
    // `context` lives: nothing when none is kept, and the error when the store could not be
    // asked.
    virtual void readCalendarPassword(
        const QString& url, const QString& user, QObject* context,
        std::function<void(std::optional<QString> password, QString error)> done) = 0;
    // Keeps the password (an empty one is forgotten) and tells `done` the store's complaint,
    // empty when it is kept.
    virtual void writeCalendarPassword(const QString& url, const QString& user,
                                       const QString& password, QObject* context,
                                       std::function<void(QString complaint)> done) = 0;
};

// The parts, or nothing and why not; from the module in the program, linked in by the tests.
using NetworkPartsSource = std::function<NetworkParts*(QString* error)>;

// Stands in for the transport when the parts cannot be loaded: every request fails with the
// reason, which the sync then shows as it shows any other failure.
class UnavailableTransport final : public HttpTransport {
public:
    explicit UnavailableTransport(const QString& reason) : reason_(reason.toStdString()) {}
    void send(const HttpRequest&, Answered answered) override {
        answered(TransportError(TransportError::Kind::Other,
                                "The network part of Kelvaro cannot be loaded: " + reason_));
    }

private:
    std::string reason_;
};

} // namespace kelvaro
