// SPDX-License-Identifier: GPL-3.0-or-later
#include "answered_in_loop.h"
#include "ui/network/qt_http_transport.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace kelvaro {
namespace {

using ::testing::HasSubstr;

// Answers each HTTP request on the loopback with what `answer` makes of it, then closes
// the connection. Runs in the test's event loop, where the transport's answers come from.
class LoopbackServer final {
public:
    // The server answers whatever `answer` returns for the whole raw request, head and body
    // together. The bytes it returns are written back as they are.
    explicit LoopbackServer(std::function<QByteArray(const QByteArray&)> answer)
        : answer_(std::move(answer)) {
        // With no port given, the system picks a free one. A failed listen is recorded as a test
        // failure rather than thrown, so the object still builds and later requests simply cannot
        // connect.
        EXPECT_TRUE(server_.listen(QHostAddress::LocalHost));
        // One newConnection signal can stand for several waiting connections, so the loop takes
        // them all until nextPendingConnection returns null.
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                // Each connection gets its own buffer because one request may come in over several
                // readyRead calls. Both lambdas share the buffer, and the disconnected handler
                // frees it.
                auto* buffer = new QByteArray;
                // The socket is the context object, so this handler goes away with the socket.
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    *buffer += socket->readAll();
                    // The head ends at the first blank line. Until one has arrived there is
                    // nothing to parse, so the handler waits for more bytes.
                    const qsizetype end = buffer->indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    // Without a Content-Length header the length stays 0, so a bodiless GET is
                    // complete as soon as its head is in.
                    qsizetype length = 0;
                    // Splitting on '\n' leaves a '\r' on each line, which trimmed() removes. The
                    // header match is case-insensitive, and mid(15) skips the 15 characters of
                    // "content-length:".
                    for (const QByteArray& line : buffer->left(end).split('\n'))
                        if (line.toLower().startsWith("content-length:"))
                            length = line.mid(15).trimmed().toLongLong();
                    // The request is complete only when the body is fully in. For example, a head
                    // ending at index 100 with Content-Length 18 needs 100 + 4 + 18 = 122 bytes;
                    // the 4 is the blank line.
                    if (buffer->size() < end + 4 + length)
                        return;
                    // Every complete request is recorded before it is answered, so tests can count
                    // retries and check exactly what the transport sent.
                    requests.push_back(*buffer);
                    socket->write(answer_(*buffer));
                    // The reply says Connection: close, so each connection carries exactly one
                    // request; a retry arrives on a new connection.
                    socket->disconnectFromHost();
                    buffer->clear();
                });
                // deleteLater is used rather than delete because this runs inside a signal the
                // socket itself emitted.
                QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, buffer] {
                    delete buffer;
                    socket->deleteLater();
                });
            }
        });
    }
    std::string url(const char* path = "/cal/") const {
        return "http://127.0.0.1:" + std::to_string(server_.serverPort()) + path;
    }

    // Every complete raw request, in the order they arrived, across all connections.
    std::vector<QByteArray> requests;

private:
    QTcpServer server_;
    std::function<QByteArray(const QByteArray&)> answer_;
};

// Builds a full response whose Content-Length matches the body; each header passed in must end
// with "\r\n". For example, reply("200 OK", "", "in") gives "HTTP/1.1 200 OK\r\nContent-Length:
// 2\r\nConnection: close\r\n\r\nin".
QByteArray reply(const QByteArray& statusLine, const QByteArray& headers, const QByteArray& body) {
    return "HTTP/1.1 " + statusLine + "\r\n" + headers +
           "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" +
           body;
}

TEST(QtHttpTransport, SendsTheMethodHeadersAndBodyAndReturnsTheWholeAnswer) {
    LoopbackServer server([](const QByteArray&) {
        return reply("207 Multi-Status", "ETag: \"7\"\r\nContent-Type: application/xml\r\n",
                     "<multistatus xmlns=\"DAV:\"/>");
    });
    QtHttpTransport transport({}, {});
    const HttpResponse response = testing::sendInLoop(
        transport, HttpRequest{"REPORT",
                               server.url(),
                               {{"Depth", "1"}, {"Content-Type", "application/xml"}},
                               "<sync-collection/>"});
    EXPECT_EQ(response.status, 207);
    // The server sent "ETag", so this passes only if header lookup ignores case.
    EXPECT_EQ(response.header("etag"), "\"7\"");
    EXPECT_EQ(response.body, "<multistatus xmlns=\"DAV:\"/>");
    // Exactly one request proves that the transport made no retry and no extra request.
    ASSERT_EQ(server.requests.size(), 1u);
    const QByteArray& sent = server.requests[0];
    // The request line carries only the path of the URL, not the scheme, host or port.
    EXPECT_TRUE(sent.startsWith("REPORT /cal/ HTTP/1.1\r\n")) << sent.toStdString();
    EXPECT_THAT(sent.toStdString(), HasSubstr("Depth: 1\r\n"));
    EXPECT_TRUE(sent.endsWith("\r\n\r\n<sync-collection/>"));
}

// On this machine the password goes with the first request, as a server that never asks
// needs; a refusal comes back as the 401 after one more try, not as a loop of them.
TEST(QtHttpTransport, GivesTheCredentialsAndTakesARefusalAsTheAnswer) {
    // This is the Basic scheme: the base64 of "user:password".
    const QByteArray expected = "Authorization: Basic " + QByteArray("anna:s3cret").toBase64();
    // The test runs once with a server that accepts the right credentials, and once with a server
    // that refuses even those.
    for (const bool right : {true, false}) {
        LoopbackServer server([&](const QByteArray& request) {
            if (right && request.contains(expected))
                return reply("200 OK", "", "in");
            return reply("401 Unauthorized", "WWW-Authenticate: Basic realm=\"cal\"\r\n", "");
        });
        QtHttpTransport transport(QStringLiteral("anna"), QStringLiteral("s3cret"));
        const HttpResponse response =
            testing::sendInLoop(transport, HttpRequest{"GET", server.url(), {}, {}});
        // With a refusal the transport hands back the 401 as an ordinary response rather than
        // throwing.
        EXPECT_EQ(response.status, right ? 200 : 401);
        // A refusal costs exactly two requests: the first, which already carries the password, and
        // one more try.
        EXPECT_EQ(server.requests.size(), right ? 1u : 2u);
        // The credentials go out with the very first request, before any challenge.
        EXPECT_TRUE(server.requests.at(0).contains(expected));
    }
}

TEST(QtHttpTransport, SendsNoCredentialsWithoutAUser) {
    LoopbackServer server([](const QByteArray&) { return reply("200 OK", "", ""); });
    QtHttpTransport transport({}, {});
    testing::sendInLoop(transport, HttpRequest{"GET", server.url(), {}, {}});
    ASSERT_EQ(server.requests.size(), 1u);
    // An empty user name means no Authorization header at all, not one with empty credentials.
    EXPECT_FALSE(server.requests[0].contains("Authorization"));
}

TEST(QtHttpTransport, DoesNotFollowARedirectToAnotherServer) {
    LoopbackServer elsewhere([](const QByteArray&) { return reply("200 OK", "", "stolen"); });
    const std::string target = "http://localhost:" + elsewhere.url().substr(17);
    LoopbackServer server([&](const QByteArray&) {
        return reply("302 Found", "Location: " + QByteArray::fromStdString(target) + "\r\n", "");
    });
    // Credentials are set, so following the redirect would carry a request to the other host. The
    // test only demands that no request arrives there.
    QtHttpTransport transport(QStringLiteral("anna"), QStringLiteral("s3cret"));
    try {
        const HttpResponse response =
            testing::sendInLoop(transport, HttpRequest{"GET", server.url(), {}, {}});
        EXPECT_EQ(response.status, 302);
    } catch (const TransportError&) {
        // Refusing the redirect as an error is as good as returning it.
    }
    // This is the check that decides the test; the two tolerated outcomes above only differ in how
    // the refusal is reported.
    EXPECT_TRUE(elsewhere.requests.empty());
}

// send() returns at once: the answer comes from the event loop, and never after the transport
// is gone.
TEST(QtHttpTransport, AnswersFromTheEventLoopAndNeverOnceGone) {
    LoopbackServer server([](const QByteArray&) { return reply("200 OK", "", "here"); });
    int answers = 0;
    {
        // This transport is destroyed while its request is still pending. Its callback must never
        // run, so `answers` can only count the callback of the second transport.
        QtHttpTransport gone({}, {});
        gone.send(HttpRequest{"GET", server.url(), {}, {}}, [&](HttpAnswer) { ++answers; });
    }
    QtHttpTransport transport({}, {});
    std::optional<HttpAnswer> answer;
    transport.send(HttpRequest{"GET", server.url(), {}, {}}, [&](HttpAnswer given) {
        ++answers;
        answer = std::move(given);
    });
    // The callback has not run straight after send(), which shows the answer is delivered later,
    // not inside send().
    EXPECT_FALSE(answer);
    // Pumps the event loop for at most 5000 turns of up to 10 ms each (about 50 s), stopping as
    // soon as an answer comes.
    for (int turn = 0; turn < 5000 && !answer; ++turn)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(answer);
    EXPECT_EQ(std::get<HttpResponse>(*answer).body, "here");
    // A count of exactly 1 shows the callback of the destroyed transport never fired, even though
    // the loop kept running.
    EXPECT_EQ(answers, 1);
}

TEST(QtHttpTransport, ReportsAClosedPortAsUnreachable) {
    quint16 port = 0;
    {
        // A temporary listener finds a free port and releases it when it leaves the scope, so
        // nothing is listening there afterwards.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    QtHttpTransport transport({}, {});
    try {
        // sendInLoop surfaces the transport's failure as a TransportError exception, which the
        // catch below inspects.
        testing::sendInLoop(
            transport,
            HttpRequest{"PROPFIND", "http://127.0.0.1:" + std::to_string(port) + "/", {}, {}});
        FAIL() << "no error";
    } catch (const TransportError& e) {
        EXPECT_EQ(e.kind(), TransportError::Kind::Unreachable);
        EXPECT_THAT(e.what(), HasSubstr("cannot be reached"));
    }
}

// A server that does not speak TLS, or one whose certificate the system does not trust,
// never gets the request.
TEST(QtHttpTransport, ReportsAFailedSecureConnectionAsTls) {
    // Answers in plain HTTP at once, whatever the client sends first.
    QTcpServer plain;
    ASSERT_TRUE(plain.listen(QHostAddress::LocalHost));
    QByteArray received;
    // `received` collects every byte the client sends, across all connections.
    QObject::connect(&plain, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* socket = plain.nextPendingConnection()) {
            // The server replies in plain HTTP to the first bytes, whatever they are. A TLS client
            // hello therefore gets an answer no TLS client can accept.
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [&received, socket] {
                received += socket->readAll();
                socket->write(reply("200 OK", "", "plain"));
                socket->disconnectFromHost();
            });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    // Credentials are set so the checks below can show they never left the machine before the
    // handshake failed.
    QtHttpTransport transport(QStringLiteral("anna"), QStringLiteral("s3cret"));
    try {
        testing::sendInLoop(transport, HttpRequest{"GET",
                                                   "https://127.0.0.1:" +
                                                       std::to_string(plain.serverPort()) + "/cal/",
                                                   {},
                                                   {}});
        FAIL() << "no error";
    } catch (const TransportError& e) {
        EXPECT_EQ(e.kind(), TransportError::Kind::Tls) << e.what();
        EXPECT_THAT(e.what(), HasSubstr("secure connection"));
    }
    // Only the start of a handshake went out: no request, no credentials.
    EXPECT_FALSE(received.contains("GET"));
    EXPECT_FALSE(received.contains("s3cret"));
}

} // namespace
} // namespace kelvaro
