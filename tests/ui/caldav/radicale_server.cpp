// SPDX-License-Identifier: GPL-3.0-or-later
#include "radicale_server.h"

#include <QFile>
#include <QHostAddress>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace kelvaro::testing {

// findExecutable searches PATH and returns an empty string when radicale is not there; the tests
// skip in that case.
QString RadicaleServer::program() {
    return QStandardPaths::findExecutable(QStringLiteral("radicale"));
}

std::string RadicaleServer::start(const std::filesystem::path& folder) {
    {
        // A probe listener takes a free loopback port and closes when it leaves the scope. That
        // leaves the port number for radicale to bind.
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost))
            return "no free port on the loopback";
        port_ = probe.serverPort();
    }
    // The config and the storage both live under the given folder, so each server starts empty and
    // no two servers share data.
    const std::string config = (folder / "config").string();
    QFile file(QString::fromStdString(config));
    if (!file.open(QIODevice::WriteOnly))
        return "cannot write " + config;
    file.write(QByteArray("[server]\nhosts = 127.0.0.1:") + QByteArray::number(port_) +
               "\n[auth]\ntype = none\n[rights]\ntype = owner_only\n[storage]\n"
               "filesystem_folder = " +
               QByteArray::fromStdString((folder / "collections").string()) +
               "\n[logging]\nlevel = warning\n");
    file.close();
    process_.setProgram(program());
    process_.setArguments({QStringLiteral("--config"), QString::fromStdString(config)});
    // ForwardedChannels sends radicale's output straight to the test's own output.
    process_.setProcessChannelMode(QProcess::ForwardedChannels);
    process_.start();
    if (!process_.waitForStarted())
        return "radicale did not start: " + process_.errorString().toStdString();
    // Ready when it accepts a connection.
    for (int attempt = 0; attempt < 200; ++attempt) {
        // The loop makes up to 200 tries. Each waits up to 100 ms to connect and then sleeps 100
        // ms, so the wait is bounded at about 40 s.
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port_);
        if (socket.waitForConnected(100))
            return {};
        QThread::msleep(100);
    }
    return "radicale did not answer on port " + std::to_string(port_);
}

std::string RadicaleServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

RadicaleServer::~RadicaleServer() {
    if (process_.state() == QProcess::NotRunning)
        return;
    // terminate() asks the process to stop. If it has not ended after 10 s it is killed, and then
    // awaited once more.
    process_.terminate();
    if (!process_.waitForFinished(10000))
        process_.kill();
    process_.waitForFinished();
}

} // namespace kelvaro::testing
