#include "ui/network/qt_network_parts.h"
#include "ui/shell/single_instance.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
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

NetworkParts* linkedParts(QString*) {
    return qtNetworkParts();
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

        SingleInstance running(folder.path(), linkedParts);
        QVERIFY(running.acquire());
        running.listen();
        QSignalSpy shown(&running, &SingleInstance::showRequested);

        SingleInstance second(folder.path(), linkedParts);
        QVERIFY(!second.acquire());
        QVERIFY(shown.wait(5000));
        QCOMPARE(shown.size(), 1);

        // Every later start is answered too, not only the first.
        SingleInstance third(folder.path(), linkedParts);
        QVERIFY(!third.acquire());
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 2, 5000);
    }

    void theLockIsFreeAgainOnceTheInstanceEnds() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        {
            SingleInstance first(folder.path(), linkedParts);
            QVERIFY(first.acquire());
            first.listen();
        }
        SingleInstance next(folder.path(), linkedParts);
        QVERIFY(next.acquire());
        next.listen();
        QSignalSpy shown(&next, &SingleInstance::showRequested);
        SingleInstance another(folder.path(), linkedParts);
        QVERIFY(!another.acquire());
        QVERIFY(shown.wait(5000));
    }

    void aStartWithNobodyListeningStillEndsQuietly() {
        // The lock is held but the socket is gone (e.g. removed by a cleaner of /run): the
        // second start must not hang or take over.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        SingleInstance running(folder.path(), linkedParts);
        QVERIFY(running.acquire());
        running.listen();
        QVERIFY(QFile::remove(folder.filePath(QStringLiteral("kelvaro.socket"))));
        SingleInstance second(folder.path(), linkedParts);
        QVERIFY(!second.acquire());
    }

    // The running instance listens only once its window is up; a start in between waits
    // for it instead of ending unanswered.
    void aStartWhileTheRunningOneIsStillStartingIsAnswered() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        SingleInstance running(folder.path(), linkedParts);
        QVERIFY(running.acquire());
        QSignalSpy shown(&running, &SingleInstance::showRequested);

        bool secondAcquired = true;
        std::thread secondStart([&folder, &secondAcquired] {
            SingleInstance second(folder.path(), linkedParts);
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
        int asked = 0;
        SingleInstance start(notAFolder, [&asked](QString*) -> NetworkParts* {
            ++asked;
            return qtNetworkParts();
        });
        QVERIFY(!start.acquire());
        QCOMPARE(asked, 0);
    }

    // The socket is the program's own: with the network module missing, a later start is
    // still answered, and the module is never asked for.
    void theSocketNeedsNoNetworkParts() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        int asked = 0;
        const NetworkPartsSource missing = [&asked](QString* error) -> NetworkParts* {
            ++asked;
            if (error)
                *error = QStringLiteral("kelvaro-network.so: cannot open shared object file");
            return nullptr;
        };
        SingleInstance running(folder.path(), missing);
        QVERIFY(running.acquire());
        running.listen();
        QSignalSpy shown(&running, &SingleInstance::showRequested);
        SingleInstance second(folder.path(), missing);
        QVERIFY(!second.acquire());
        QVERIFY(shown.wait(5000));
        QCOMPARE(asked, 0);
        // For the user alone, as the runtime folder it lives in.
        const QFile::Permissions others =
            QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
        QCOMPARE(QFile::permissions(folder.filePath(QStringLiteral("kelvaro.socket"))) & others,
                 QFile::Permissions());
    }

    // An instance started before an update listens with Qt Network's socket; a start of
    // either kind reaches one of the other.
    void anInstanceOfTheOtherKindAnswers() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("kelvaro.socket"));
        int qtShown = 0;
        QString error;
        {
            std::unique_ptr<LocalListener> former = qtNetworkParts()->listen(
                path, [&qtShown] { ++qtShown; }, &error);
            QVERIFY2(former, qPrintable(error));
            QLockFile lock(folder.filePath(QStringLiteral("kelvaro.lock")));
            QVERIFY(lock.tryLock(0));
            SingleInstance start(folder.path(), linkedParts);
            QVERIFY(!start.acquire());
            QTRY_COMPARE_WITH_TIMEOUT(qtShown, 1, 5000);
        }
        SingleInstance running(folder.path(), linkedParts);
        QVERIFY(running.acquire());
        running.listen();
        QSignalSpy shown(&running, &SingleInstance::showRequested);
        bool asked = false;
        std::thread formerStart([&] { asked = qtNetworkParts()->askToShow(path, 5000); });
        QVERIFY(shown.wait(5000));
        formerStart.join();
        QVERIFY(asked);
    }
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "single_instance_test.moc"
