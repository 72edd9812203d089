#include "ui/network/qt_network_parts.h"

#include "ui/network/keychain_password.h"
#include "ui/network/qt_http_transport.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <algorithm>

namespace kelvaro {

namespace {

const QByteArray showRequest = QByteArrayLiteral("show\n");

class SocketListener final : public LocalListener {
public:
    SocketListener(const QString& path, std::function<void()> onShow, QString* error)
        : onShow_(std::move(onShow)) {
        server_.setSocketOptions(QLocalServer::UserAccessOption);
        QObject::connect(&server_, &QLocalServer::newConnection, &server_, [this] { accept(); });
        // The socket file of an instance that died stays behind and would refuse the listen.
        QLocalServer::removeServer(path);
        if (!server_.listen(path) && error)
            *error = server_.errorString();
    }
    bool listening() const { return server_.isListening(); }

private:
    void accept() {
        while (QLocalSocket* socket = server_.nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            // The request may already be waiting, or may come in a later read.
            const auto read = [this, socket] {
                while (socket->canReadLine()) {
                    if (socket->readLine() == showRequest)
                        onShow_();
                }
            };
            QObject::connect(socket, &QLocalSocket::readyRead, &server_, read);
            read();
        }
    }

    std::function<void()> onShow_;
    QLocalServer server_;
};

class QtNetworkParts final : public NetworkParts {
public:
    std::unique_ptr<LocalListener> listen(const QString& path, std::function<void()> onShow,
                                          QString* error) override {
        auto listener = std::make_unique<SocketListener>(path, std::move(onShow), error);
        if (!listener->listening())
            return nullptr;
        return listener;
    }

    bool askToShow(const QString& path, int timeoutMs) override {
        const QDeadlineTimer deadline(timeoutMs);
        QLocalSocket socket;
        for (;;) {
            socket.connectToServer(path);
            if (socket.waitForConnected(int(deadline.remainingTime())))
                break;
            // Not there yet (an instance still starting), or gone: try again until the end.
            socket.abort();
            if (deadline.hasExpired())
                return false;
            QThread::msleep(std::min<qint64>(50, deadline.remainingTime()));
        }
        socket.write(showRequest);
        const bool sent = socket.waitForBytesWritten(int(deadline.remainingTime()));
        socket.disconnectFromServer();
        if (socket.state() != QLocalSocket::UnconnectedState)
            socket.waitForDisconnected(int(deadline.remainingTime()));
        return sent;
    }

    std::unique_ptr<HttpTransport> httpTransport(const QString& user, const QString& password,
                                                 bool answerTheUser) override {
        return std::make_unique<QtHttpTransport>(user, password,
                                                 answerTheUser
                                                     ? QtHttpTransport::WhileWaiting::AnswerTheUser
                                                     : QtHttpTransport::WhileWaiting::HoldTheUser);
    }

    std::optional<QString> readCalendarPassword(const QString& url, const QString& user,
                                                QString* error) override {
        return kelvaro::readCalendarPassword(url, user, error);
    }

    QString writeCalendarPassword(const QString& url, const QString& user,
                                  const QString& password) override {
        return kelvaro::writeCalendarPassword(url, user, password);
    }
};

} // namespace

NetworkParts* qtNetworkParts() {
    static QtNetworkParts parts;
    return &parts;
}

} // namespace kelvaro

kelvaro::NetworkParts* kelvaroNetworkParts() {
    return kelvaro::qtNetworkParts();
}
