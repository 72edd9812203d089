// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/recording_message_service.h"
#include "ui/startup/single_instance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace kelvaro;

namespace {

// Leaves a socket file behind as a killed instance does: bound, never unlinked.
bool leaveDeadSocket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (static_cast<std::size_t>(name.size()) >= sizeof(address.sun_path)) {
        ::close(fd);
        return false;
    }
    std::copy(name.begin(), name.end(), address.sun_path);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return bound;
}

} // namespace

class SingleInstanceTest final : public QObject {
    Q_OBJECT

private slots:
    void aSecondStartShowsTheRunningWindowAndEnds_data() {
        QTest::addColumn<bool>("deadSocketLeftBehind");
        QTest::newRow("a fresh runtime folder") << false;
        QTest::newRow("a socket left by an instance that was killed") << true;
    }

    void aSecondStartShowsTheRunningWindowAndEnds() {
        QFETCH(bool, deadSocketLeftBehind);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        if (deadSocketLeftBehind) {
            QVERIFY(leaveDeadSocket(folder.filePath(QStringLiteral("kelvaro.socket"))));
            QVERIFY(QFileInfo(folder.filePath(QStringLiteral("kelvaro.socket"))).exists());
        }

        SingleInstance running(folder.path());
        QVERIFY(running.acquire());
        running.listen();
        QSignalSpy shown(&running, &SingleInstance::showRequested);
        // For the user alone, as the runtime folder it lives in.
        const QFile::Permissions others =
            QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
        QCOMPARE(QFile::permissions(folder.filePath(QStringLiteral("kelvaro.socket"))) & others,
                 QFile::Permissions());

        SingleInstance second(folder.path());
        QVERIFY(!second.acquire());
        QVERIFY(shown.wait(5000));
        QCOMPARE(shown.size(), 1);

        // Every later start is answered too, not only the first.
        SingleInstance third(folder.path());
        QVERIFY(!third.acquire());
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 2, 5000);
    }

    // Two logins, `sudo -u`, a container: each has its own runtime folder, and both would
    // otherwise run on one data folder, the last save undoing the other's.
    void aStartFromAnotherRuntimeFolderOnTheSameDataFolderIsRefused() {
        QTemporaryDir runtime;
        QTemporaryDir otherRuntime;
        QTemporaryDir data;
        QVERIFY(runtime.isValid() && otherRuntime.isValid() && data.isValid());
        QVERIFY(QDir(data.path()).mkpath(QStringLiteral("dat")));
        const QString lockFile = data.filePath(QStringLiteral("dat/kelvaro.lock"));

        RecordingMessageService messages;
        {
            SingleInstance running(runtime.path(), nullptr, lockFile);
            QVERIFY(running.acquire());
            running.listen();
            QSignalSpy shown(&running, &SingleInstance::showRequested);

            SingleInstance second(otherRuntime.path(), nullptr, lockFile);
            second.setMessages(&messages);
            QVERIFY(!second.acquire());
            QCOMPARE(messages.informations.size(), 1);
            const QString text = messages.informations.first();
            QVERIFY2(text.contains(QLatin1Char('"') + data.filePath(QStringLiteral("dat")) +
                                   QLatin1Char('"')),
                     qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("process %1 of ").arg(::getpid())),
                     qPrintable(text));
            QTest::qWait(100);
            QCOMPARE(shown.size(), 0);
            // The refused start holds nothing of its own runtime folder either.
            QLockFile leftOver(QDir(otherRuntime.path()).filePath(QStringLiteral("kelvaro.lock")));
            QVERIFY(leftOver.tryLock(0));
        }
        // Once the running one ends, a start from the other runtime folder runs.
        SingleInstance later(otherRuntime.path(), nullptr, lockFile);
        later.setMessages(&messages);
        QVERIFY(later.acquire());
        QCOMPARE(messages.informations.size(), 1);
    }

    void theLockIsFreeAgainOnceTheInstanceEnds() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        {
            SingleInstance first(folder.path());
            QVERIFY(first.acquire());
            first.listen();
        }
        SingleInstance next(folder.path());
        QVERIFY(next.acquire());
        next.listen();
        QSignalSpy shown(&next, &SingleInstance::showRequested);
        SingleInstance another(folder.path());
        QVERIFY(!another.acquire());
        QVERIFY(shown.wait(5000));
    }

    void aStartWithNobodyListeningStillEndsQuietly() {
        // The lock is held but the socket is gone (e.g. removed by a cleaner of /run): the
        // second start must not hang or take over.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        SingleInstance running(folder.path());
        QVERIFY(running.acquire());
        running.listen();
        QVERIFY(QFile::remove(folder.filePath(QStringLiteral("kelvaro.socket"))));
        SingleInstance second(folder.path());
        QVERIFY(!second.acquire());
    }

    // The running instance listens only once its window is up; a start in between waits
    // for it instead of ending unanswered.
    void aStartWhileTheRunningOneIsStillStartingIsAnswered() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        SingleInstance running(folder.path());
        QVERIFY(running.acquire());
        QSignalSpy shown(&running, &SingleInstance::showRequested);

        bool secondAcquired = true;
        std::thread secondStart([&folder, &secondAcquired] {
            SingleInstance second(folder.path());
            secondAcquired = second.acquire();
        });
        QTest::qWait(300);
        running.listen();
        QVERIFY(shown.wait(5000));
        secondStart.join();
        QVERIFY(!secondAcquired);
        QCOMPARE(shown.size(), 1);
    }

    // A folder where no lock can be made: nobody holds it, so nobody is asked or waited for.
    void aLockThatCannotBeMadeAsksNobody() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString notAFolder = folder.filePath(QStringLiteral("plain-file"));
        QFile file(notAFolder);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot make the lock file in"));
        QTest::failOnWarning(QRegularExpression("did not answer"));
        SingleInstance start(notAFolder);
        QVERIFY(!start.acquire());
    }

    // An instance started before an update listens with Qt Network's local socket, and a
    // start of that kind asks with it; either kind reaches the other.
    void anInstanceOfTheOtherKindAnswers() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("kelvaro.socket"));
        int formerShown = 0;
        {
            QLocalServer former;
            QVERIFY2(former.listen(path), qPrintable(former.errorString()));
            QObject::connect(&former, &QLocalServer::newConnection, &former, [&] {
                QLocalSocket* socket = former.nextPendingConnection();
                QObject::connect(socket, &QLocalSocket::readyRead, socket, [&formerShown, socket] {
                    while (socket->canReadLine())
                        formerShown += socket->readLine() == "show\n";
                });
            });
            QLockFile lock(folder.filePath(QStringLiteral("kelvaro.lock")));
            QVERIFY(lock.tryLock(0));
            SingleInstance start(folder.path());
            QVERIFY(!start.acquire());
            QTRY_COMPARE_WITH_TIMEOUT(formerShown, 1, 5000);
        }
        SingleInstance running(folder.path());
        QVERIFY(running.acquire());
        running.listen();
        QSignalSpy shown(&running, &SingleInstance::showRequested);
        bool asked = false;
        std::thread formerStart([&] {
            QLocalSocket socket;
            socket.connectToServer(path);
            asked = socket.waitForConnected(5000) && socket.write("show\n") == 5 &&
                    socket.waitForBytesWritten(5000);
            socket.disconnectFromServer();
        });
        QVERIFY(shown.wait(5000));
        formerStart.join();
        QVERIFY(asked);
    }
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "single_instance_test.moc"
