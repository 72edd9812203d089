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
// network reply's handler.
class QtHttpTransport final : public HttpTransport {
public:
    QtHttpTransport(QString user, QString password,
                    std::chrono::milliseconds timeout = std::chrono::seconds(30));

    HttpResponse send(const HttpRequest& request) override;

private:
    QNetworkAccessManager manager_;
    QString user_;
    QString password_;
    std::chrono::milliseconds timeout_;
};

} // namespace kelvaro
