// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/startup/unix_show_socket.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace kelvaro;

namespace {

// A peer that writes what a test gives it, as it gives it, and hangs up when it goes.
class RawPeer {
public:
    explicit RawPeer(const QString& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        std::copy(name.begin(), name.end(), address.sun_path);
        connected_ =
            fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawPeer() { hangUp(); }
    bool connected() const { return connected_; }
    bool write(const QByteArray& bytes) const {
        return ::send(fd_, bytes.constData(), std::size_t(bytes.size()), MSG_NOSIGNAL) ==
               bytes.size();
    }
    void hangUp() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
    bool connected_ = false;
};

} // namespace

class UnixShowSocketTest final : public QObject {
    Q_OBJECT

private slots:
    // What arrives is read as lines, however the writes cut it: one show per "show" line.
    void everyShowLineIsOneRequest_data() {
        QTest::addColumn<QByteArrayList>("writes");
        QTest::addColumn<int>("shows");
        QTest::newRow("one line") << QByteArrayList{"show\n"} << 1;
        QTest::newRow("a line in three writes") << QByteArrayList{"sh", "o", "w\n"} << 1;
        QTest::newRow("two lines in one write") << QByteArrayList{"show\nshow\n"} << 2;
        QTest::newRow("other lines around one")
            << QByteArrayList{"hello\nshow\nshow please\n"} << 1;
        QTest::newRow("no line end before hanging up") << QByteArrayList{"show"} << 0;
        QTest::newRow("a line far too long, then a show")
            << QByteArrayList{QByteArray(10000, 'x'), "\nshow\n"} << 0;
        QTest::newRow("two thousand lines in one write, read a piece at a time")
            << QByteArrayList{QByteArray("show\n").repeated(2000)} << 2000;
        QTest::newRow("an emoji and a cut character")
            << QByteArrayList{"\xF0\x9F\x98\x80\n\xE4\xB8\n", "show\n"} << 1;
    }

    void everyShowLineIsOneRequest() {
        QFETCH(QByteArrayList, writes);
        QFETCH(int, shows);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("kelvaro.socket"));
        int shown = 0;
        QString error;
        const auto listener = listenForShowRequests(
            path, [&shown] { ++shown; }, &error);
        QVERIFY2(listener, qPrintable(error));
        {
            RawPeer peer(path);
            QVERIFY(peer.connected());
            for (const QByteArray& bytes : writes) {
                // A peer that was dropped may find the socket closed; that is the point.
                peer.write(bytes);
                QTest::qWait(20);
            }
        }
        // A plain start after it is still answered: the listener has not been worn down.
        QVERIFY(askToShowAt(path, 2000));
        QTRY_COMPARE_WITH_TIMEOUT(shown, shows + 1, 5000);
        QTest::qWait(50);
        QCOMPARE(shown, shows + 1);
    }

    // Several starts at once, each with its own connection, are all answered.
    void connectionsAtOnceAreEachAnswered() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("kelvaro.socket"));
        int shown = 0;
        const auto listener = listenForShowRequests(
            path, [&shown] { ++shown; }, nullptr);
        QVERIFY(listener);
        RawPeer first(path), second(path), third(path);
        QVERIFY(first.connected() && second.connected() && third.connected());
        QVERIFY(second.write("show\n"));
        QVERIFY(first.write("show\n"));
        third.hangUp();
        QVERIFY(first.write("show\n"));
        QTRY_COMPARE_WITH_TIMEOUT(shown, 3, 5000);
    }

    void whatCannotBeListenedOnIsSaid() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QString error;
        const QString tooLong = folder.filePath(QString(200, u'k'));
        QVERIFY(!listenForShowRequests(
            tooLong, [] {}, &error));
        QCOMPARE(error, QStringLiteral("the socket path is too long"));
        QVERIFY(!askToShowAt(tooLong, 100));

        const QString noFolder = folder.filePath(QStringLiteral("gone/kelvaro.socket"));
        error.clear();
        QVERIFY(!listenForShowRequests(
            noFolder, [] {}, &error));
        QVERIFY2(!error.isEmpty(), "no reason given");
        // Nobody there: the start gives up once its time is over.
        QVERIFY(!askToShowAt(noFolder, 200));
    }

    // The listener goes with its owner, and its socket can be listened on again.
    void aListenerGoneLeavesNothingThatRefusesTheNext() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("kelvaro.socket"));
        int shown = 0;
        {
            auto listener = listenForShowRequests(
                path, [&shown] { ++shown; }, nullptr);
            QVERIFY(listener);
            RawPeer open(path);
            QVERIFY(open.connected());
        }
        QVERIFY(!askToShowAt(path, 100));
        const auto next = listenForShowRequests(
            path, [&shown] { ++shown; }, nullptr);
        QVERIFY(next);
        QVERIFY(askToShowAt(path, 2000));
        QTRY_COMPARE_WITH_TIMEOUT(shown, 1, 5000);
    }
};

QTEST_GUILESS_MAIN(UnixShowSocketTest)
#include "unix_show_socket_test.moc"
