// SPDX-License-Identifier: GPL-3.0-or-later
#include "xandikos_server.h"

#include <QHostAddress>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace kelvaro::testing {

QString XandikosServer::program() {
    return QStandardPaths::findExecutable(QStringLiteral("xandikos"));
}

std::string XandikosServer::start(const std::filesystem::path& folder) {
    {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost))
            return "no free port on the loopback";
        port_ = probe.serverPort();
    }
    process_.setProgram(program());
    // --autocreate makes the principal and its calendar home; the calendars themselves are
    // made by the test, as a user's calendar program would.
    process_.setArguments(
        {QStringLiteral("--directory"), QString::fromStdString((folder / "xandikos").string()),
         QStringLiteral("--listen-address"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
         QString::number(port_), QStringLiteral("--current-user-principal"),
         QStringLiteral("/anna/"), QStringLiteral("--autocreate")});
    // It logs every request; kept aside, for when something goes wrong.
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.setStandardOutputFile(QString::fromStdString((folder / "xandikos.log").string()));
    process_.start();
    if (!process_.waitForStarted())
        return "xandikos did not start: " + process_.errorString().toStdString();
    // Ready when it accepts a connection.
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (process_.state() == QProcess::NotRunning)
            return "xandikos stopped at once; see " + (folder / "xandikos.log").string();
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port_);
        if (socket.waitForConnected(100))
            return {};
        QThread::msleep(100);
    }
    return "xandikos did not answer on port " + std::to_string(port_);
}

std::string XandikosServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

XandikosServer::~XandikosServer() {
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    if (!process_.waitForFinished(10000))
        process_.kill();
    process_.waitForFinished();
}

} // namespace kelvaro::testing
