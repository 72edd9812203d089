// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/caldav/http_transport.h"

#include <QNetworkAccessManager>
#include <QString>
#include <chrono>

namespace kelvaro {

// HTTP over Qt Network for the calendar sync. HTTPS is verified against the system's
// certificates, always: there is no way to turn that off. Credentials go with each request
// over HTTPS or to this machine, and only when the server asks for them over plain HTTP
// elsewhere; never to another host (redirects stay on the same origin), and they are never
// written anywhere.
//
// send() waits in a local event loop, so it must not be called from inside another
// network reply's handler. A sync in the background lets the user go on working meanwhile
// (AnswerTheUser); a test the user asked for and watches holds the input until it is
// answered.
class QtHttpTransport final : public HttpTransport {
public:
    enum class WhileWaiting { HoldTheUser, AnswerTheUser };

    QtHttpTransport(QString user, QString password,
                    WhileWaiting whileWaiting = WhileWaiting::HoldTheUser,
                    std::chrono::milliseconds timeout = std::chrono::seconds(30));

    HttpResponse send(const HttpRequest& request) override;

private:
    QNetworkAccessManager manager_;
    QString user_;
    QString password_;
    WhileWaiting whileWaiting_;
    std::chrono::milliseconds timeout_;
};

} // namespace kelvaro
