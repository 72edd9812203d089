// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/network/qt_http_transport.h"

#include <QAuthenticator>
#include <QHostAddress>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <memory>

namespace kelvaro {

namespace {

QByteArray bytesOf(const std::string& text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

std::string textOf(const QByteArray& bytes) {
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

TransportError::Kind kindOf(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::SslHandshakeFailedError:
        return TransportError::Kind::Tls;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError: // the transfer timeout cancels the reply
        return TransportError::Kind::Timeout;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::UnknownNetworkError:
        return TransportError::Kind::Unreachable;
    default:
        return TransportError::Kind::Other;
    }
}

std::string describe(TransportError::Kind kind, const QUrl& url, const QString& detail) {
    const std::string host = url.host().toStdString();
    switch (kind) {
    case TransportError::Kind::Tls:
        return "The secure connection to " + host +
               " failed: its certificate is not trusted or the connection is not secure (" +
               detail.toStdString() + ")";
    case TransportError::Kind::Timeout:
        return "The calendar server " + host + " did not answer in time";
    case TransportError::Kind::Unreachable:
        return "The calendar server " + host + " cannot be reached (" + detail.toStdString() + ")";
    case TransportError::Kind::Other:
        break;
    }
    return "The request to the calendar server " + host + " failed (" + detail.toStdString() + ")";
}

// Asked a second time for the same reply, the credentials were refused: answering again
// would only repeat the refusal, so the 401 comes back to the caller.
constexpr const char* credentialsOffered = "kelvaroCredentialsOffered";

HttpAnswer answerOf(QNetworkReply& reply, const QUrl& url) {
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        const TransportError::Kind kind = kindOf(reply.error());
        return TransportError(kind, describe(kind, url, reply.errorString()));
    }
    HttpResponse response;
    response.status = status.toInt();
    for (const auto& [name, value] : reply.rawHeaderPairs())
        response.headers.emplace_back(textOf(name), textOf(value));
    response.body = textOf(reply.readAll());
    return response;
}

} // namespace

QtHttpTransport::QtHttpTransport(QString user, QString password, std::chrono::milliseconds timeout)
    : manager_(std::make_unique<QNetworkAccessManager>()), answering_(std::make_unique<QObject>()),
      user_(std::move(user)), password_(std::move(password)), timeout_(timeout) {
    // A redirect to another server must not take the credentials or the calendar there.
    manager_->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    QObject::connect(manager_.get(), &QNetworkAccessManager::authenticationRequired,
                     answering_.get(),
                     [this](QNetworkReply* asking, QAuthenticator* authenticator) {
                         if (asking->property(credentialsOffered).toBool() || user_.isEmpty())
                             return;
                         asking->setProperty(credentialsOffered, true);
                         authenticator->setUser(user_);
                         authenticator->setPassword(password_);
                     });
}

QtHttpTransport::~QtHttpTransport() {
    // First no answer, then no reply: the manager deletes what is still out.
    answering_.reset();
    for (QNetworkReply* reply : manager_->findChildren<QNetworkReply*>())
        reply->abort();
}

void QtHttpTransport::send(const HttpRequest& request, Answered answered) {
    const QUrl url(QString::fromStdString(request.url), QUrl::StrictMode);
    QNetworkRequest networkRequest(url);
    networkRequest.setTransferTimeout(static_cast<int>(timeout_.count()));
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(bytesOf(name), bytesOf(value));
    // Some servers never ask (an account-less server takes the user name as given): where
    // the credentials cannot be read on the way, encrypted or on this machine, they go out
    // with the request. Elsewhere only a server's challenge gets them.
    const bool privateWay = url.scheme() == QStringLiteral("https") ||
                            url.host() == QStringLiteral("localhost") ||
                            QHostAddress(url.host()).isLoopback();
    if (privateWay && !user_.isEmpty())
        networkRequest.setRawHeader(
            "Authorization", "Basic " + (user_ + QLatin1Char(':') + password_).toUtf8().toBase64());

    QNetworkReply* reply =
        manager_->sendCustomRequest(networkRequest, bytesOf(request.method), bytesOf(request.body));
    QObject::connect(reply, &QNetworkReply::finished, answering_.get(),
                     [reply, url, answered = std::move(answered)] {
                         // Deleted once this handler is over: the answer may end the sync and
                         // with it this transport.
                         reply->deleteLater();
                         answered(answerOf(*reply, url));
                     });
}

} // namespace kelvaro
