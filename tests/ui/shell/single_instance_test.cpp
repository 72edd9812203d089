#include "ui/shell/single_instance.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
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
        QSignalSpy shown(&running, &SingleInstance::showRequested);

        SingleInstance second(folder.path());
        QVERIFY(!second.acquire());
        QVERIFY(shown.wait(5000));
        QCOMPARE(shown.size(), 1);

        // Every later start is answered too, not only the first.
        SingleInstance third(folder.path());
        QVERIFY(!third.acquire());
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 2, 5000);
    }

    void theLockIsFreeAgainOnceTheInstanceEnds() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        {
            SingleInstance first(folder.path());
            QVERIFY(first.acquire());
        }
        SingleInstance next(folder.path());
        QVERIFY(next.acquire());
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
        QVERIFY(QFile::remove(folder.filePath(QStringLiteral("kelvaro.socket"))));
        SingleInstance second(folder.path());
        QVERIFY(!second.acquire());
    }
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "single_instance_test.moc"
