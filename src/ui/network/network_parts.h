// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/caldav/http_transport.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace kelvaro {

// What the calendar sync needs of Qt Network and of the desktop's secret store. They live in
// a module of their own, loaded when the sync first needs them, so that neither they nor the
// Kerberos, proxy and resolver libraries Qt Network brings along are in the process before.
// Only inline code here: the module needs nothing of the program.
class NetworkParts {
public:
    virtual ~NetworkParts() = default;

    // HTTP for the calendar sync, with the credentials it answers the server's challenge
    // with. While a request waits, `answerTheUser` lets the user go on working.
    virtual std::unique_ptr<HttpTransport>
    httpTransport(const QString& user, const QString& password, bool answerTheUser) = 0;
    // The calendar password kept in the desktop's secret store; nothing when none is, and
    // `error` says why when the store could not be asked.
    virtual std::optional<QString> readCalendarPassword(const QString& url, const QString& user,
                                                        QString* error) = 0;
    // The store's complaint, empty when the password is kept.
    virtual QString writeCalendarPassword(const QString& url, const QString& user,
                                          const QString& password) = 0;
};

// The parts, or nothing and why not; from the module in the program, linked in by the tests.
using NetworkPartsSource = std::function<NetworkParts*(QString* error)>;

// Stands in for the transport when the parts cannot be loaded: every request fails with the
// reason, which the sync then shows as it shows any other failure.
class UnavailableTransport final : public HttpTransport {
public:
    explicit UnavailableTransport(const QString& reason) : reason_(reason.toStdString()) {}
    HttpResponse send(const HttpRequest&) override {
        throw TransportError(TransportError::Kind::Other,
                             "The network part of Kelvaro cannot be loaded: " + reason_);
    }

private:
    std::string reason_;
};

} // namespace kelvaro
