#include "ui/shell/single_instance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace kelvaro {

namespace {

const QByteArray showRequest = QByteArrayLiteral("show\n");
// A running instance answers at once; this only bounds the wait on one that hangs.
constexpr int connectTimeoutMs = 2000;

} // namespace

SingleInstance::SingleInstance(const QString& folder, QObject* parent)
    : QObject(parent), socketPath_(QDir(folder).filePath(QStringLiteral("kelvaro.socket"))),
      lock_(QDir(folder).filePath(QStringLiteral("kelvaro.lock"))) {
    // Only a lock whose process is gone is stale; a live instance's lock never ages out.
    lock_.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() {
    if (server_)
        server_->close();
}

QString SingleInstance::defaultFolder() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

bool SingleInstance::acquire() {
    if (!lock_.tryLock(0)) {
        askToShow();
        return false;
    }
    // The socket file of an instance that died stays behind and would refuse the listen.
    QLocalServer::removeServer(socketPath_);
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
    // Without the socket the program still runs; only a later start cannot reach it.
    if (!server_->listen(socketPath_))
        qWarning("Kelvaro: cannot listen on %s: %s", qPrintable(socketPath_),
                 qPrintable(server_->errorString()));
    return true;
}

void SingleInstance::askToShow() const {
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (!socket.waitForConnected(connectTimeoutMs))
        return;
    socket.write(showRequest);
    socket.waitForBytesWritten(connectTimeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(connectTimeoutMs);
}

void SingleInstance::acceptConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // The request may already be waiting, or may come in a later read.
        const auto read = [this, socket] {
            while (socket->canReadLine()) {
                if (socket->readLine() == showRequest)
                    emit showRequested();
            }
        };
        connect(socket, &QLocalSocket::readyRead, this, read);
        read();
    }
}

} // namespace kelvaro
