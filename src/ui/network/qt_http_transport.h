// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/caldav/http_transport.h"

#include <QNetworkAccessManager>
#include <QString>
#include <chrono>
#include <memory>

namespace kelvaro {

// HTTP over Qt Network for the calendar sync. HTTPS is verified against the system's
// certificates, always: there is no way to turn that off. Credentials go with each request
// over HTTPS or to this machine, and only when the server asks for them over plain HTTP
// elsewhere; never to another host (redirects stay on the same origin), and they are never
// written anywhere.
//
// send() returns at once; the answer comes from the event loop when the reply finishes, so the
// window goes on answering the user meanwhile. Destroying the transport aborts what is out,
// unanswered.
class QtHttpTransport final : public HttpTransport {
public:
    QtHttpTransport(QString user, QString password,
                    std::chrono::milliseconds timeout = std::chrono::seconds(30));
    ~QtHttpTransport() override;

    void send(const HttpRequest& request, Answered answered) override;

private:
    std::unique_ptr<QNetworkAccessManager> manager_;
    // The answers' connections hang on this, so none is made after the transport is gone.
    std::unique_ptr<QObject> answering_;
    QString user_;
    QString password_;
    std::chrono::milliseconds timeout_;
};

} // namespace kelvaro
