// SPDX-License-Identifier: GPL-3.0-or-later
#include "caldav/fake_caldav_server.h"
#include "ui/caldav/calendar_sync_dialog.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace kelvaro {

using testing::FakeCalDavServer;

// Passes each request straight to the fake server and returns its answer within the same call.
struct Forward final : testing::InstantTransport {
    explicit Forward(FakeCalDavServer& server) : server(server) {}
    HttpResponse respond(const HttpRequest& request) override { return server.respond(request); }
    FakeCalDavServer& server;
};

// Answers from the event loop, as the network does; never once it is gone.
struct AnsweredLater final : HttpTransport {
    explicit AnsweredLater(FakeCalDavServer& server) : server(server) {}
    void send(const HttpRequest& request, Answered answered) override {
        // The zero-delay timer puts the request on the event loop. With context as its context
        // object, Qt drops the pending call when this transport, and so context, is destroyed.
        QTimer::singleShot(0, &context, [this, request, answered = std::move(answered)] {
            server.send(request, answered);
        });
    }
    FakeCalDavServer& server;
    QObject context;
};

// Every request fails with a TLS transport error, as a server with an untrusted certificate would.
struct FailingTls final : testing::InstantTransport {
    HttpResponse respond(const HttpRequest&) override {
        throw TransportError(TransportError::Kind::Tls,
                             "The secure connection to dav.example failed: its certificate is "
                             "not trusted or the connection is not secure (self signed)");
    }
};

class CalendarSyncDialogTest : public QObject {
    Q_OBJECT

private slots:
    // serverCase picks how the server behaves: 0 answers normally, 1 refuses with 401, 2 sets
    // unreachableFrom to 0, and 3 hands the dialog a transport that fails on TLS. says is the text
    // the status must contain.
    void testConnectionSaysPlainlyWhatHappened_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("serverCase");
        QTest::addColumn<QString>("says");
        // A bare server address, where the status names the calendar under it with its full
        // address.
        QTest::newRow("a calendar") << QStringLiteral("https://dav.example/") << 0
                                    << QStringLiteral("Connected: the calendar \"Work\" at "
                                                      "https://dav.example/home/cal/.");
        QTest::newRow("a wrong password") << QStringLiteral("https://dav.example/home/cal/") << 1
                                          << QStringLiteral("did not accept the user name or "
                                                            "password (401 Unauthorized).");
        QTest::newRow("no server") << QStringLiteral("https://dav.example/home/cal/") << 2
                                   << QStringLiteral("Connection refused");
        // A normal server with nothing at the given path.
        QTest::newRow("not a calendar") << QStringLiteral("https://dav.example/nothing/") << 0
                                        << QStringLiteral("There is nothing at "
                                                          "https://dav.example/nothing/");
        QTest::newRow("an untrusted certificate") << QStringLiteral("https://dav.example/") << 3
                                                  << QStringLiteral("certificate is not trusted");
        // No scheme, so it is rejected as an address.
        QTest::newRow("not an address") << QStringLiteral("dav.example") << 0
                                        << QStringLiteral("is not an http or https address");
    }

    void testConnectionSaysPlainlyWhatHappened() {
        QFETCH(QString, url);
        QFETCH(int, serverCase);
        QFETCH(QString, says);
        FakeCalDavServer server;
        if (serverCase == 1)
            server.refuseWith = 401;
        if (serverCase == 2)
            server.unreachableFrom = 0;
        QString givenUser, givenPassword;
        // The factory notes the user name and password the dialog passes, then builds the
        // transport for the row's case.
        CalendarSyncDialog dialog(
            QString(), QString(), QString(),
            [&](const QString& user, const QString& password) -> std::unique_ptr<HttpTransport> {
                givenUser = user;
                givenPassword = password;
                if (serverCase == 3)
                    return std::make_unique<FailingTls>();
                return std::make_unique<Forward>(server);
            });
        dialog.findChild<QLineEdit*>(QStringLiteral("CalDavUrlEdit"))->setText(url);
        // Spaces around the user name, which must be trimmed before the factory sees it.
        dialog.findChild<QLineEdit*>(QStringLiteral("CalDavUserEdit"))
            ->setText(QStringLiteral(" anna "));
        auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("CalDavPasswordEdit"));
        password->setText(QStringLiteral("s3cret "));
        // The password field hides what is typed.
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        dialog.findChild<QPushButton*>(QStringLiteral("TestConnectionButton"))->click();
        QVERIFY2(dialog.status().contains(says), qPrintable(dialog.status()));
        QCOMPARE(givenUser, QStringLiteral("anna"));
        // A password is taken as typed: spaces may belong to it.
        QCOMPARE(givenPassword, QStringLiteral("s3cret "));
        // Whatever the status says, it never repeats the password.
        QVERIFY(!dialog.status().contains(QStringLiteral("s3cret")));
    }

    // The window goes on answering while the server is asked: the test shows it is under way
    // and cannot be started twice, then says what it found.
    void testConnectionShowsItIsUnderWayUntilTheAnswer() {
        FakeCalDavServer server;
        CalendarSyncDialog dialog(QStringLiteral("https://dav.example/"), QString(), QString(),
                                  [&](const QString&, const QString&) {
                                      return std::make_unique<AnsweredLater>(server);
                                  });
        dialog.show();
        auto* button = dialog.findChild<QPushButton*>(QStringLiteral("TestConnectionButton"));
        auto* busy = dialog.findChild<QProgressBar*>(QStringLiteral("CalDavBusyBar"));
        QSignalSpy finished(&dialog, &CalendarSyncDialog::testFinished);
        button->click();
        // Checked right after the click, before any event has run: the dialog is testing, and
        // since AnsweredLater defers the send, no request has reached the server yet.
        QVERIFY(dialog.testing());
        QCOMPARE(dialog.status(), QStringLiteral("Connecting\u2026"));
        QVERIFY(!button->isEnabled());
        QVERIFY(busy->isVisible());
        QVERIFY(server.requests().empty());

        // Runs the event loop until testFinished arrives, letting the deferred request and its
        // answer go through.
        QVERIFY(finished.wait());
        QCOMPARE(dialog.status(), QStringLiteral("Connected: the calendar \"Work\" at "
                                                 "https://dav.example/home/cal/."));
        QVERIFY(!dialog.testing());
        QVERIFY(button->isEnabled());
        QVERIFY(!busy->isVisible());
    }

    // Cancel is taken while the server is asked: the dialog closes and the answer goes nowhere.
    void cancelEndsATestUnderWay() {
        FakeCalDavServer server;
        CalendarSyncDialog dialog(QStringLiteral("https://dav.example/"), QString(), QString(),
                                  [&](const QString&, const QString&) {
                                      return std::make_unique<AnsweredLater>(server);
                                  });
        dialog.show();
        QSignalSpy finished(&dialog, &CalendarSyncDialog::testFinished);
        dialog.findChild<QPushButton*>(QStringLiteral("TestConnectionButton"))->click();
        QVERIFY(dialog.testing());
        // Escape rejects the dialog while the test is still waiting for the server.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
        QVERIFY(!dialog.testing());
        // Lets events run long enough for the zero-delay send to have fired had it still been
        // queued.
        QTest::qWait(50);
        // After the cancel no testFinished is emitted, and the server's empty request list shows
        // the request never went out.
        QCOMPARE(finished.count(), 0);
        QVERIFY(server.requests().empty());
    }
};

} // namespace kelvaro

QTEST_MAIN(kelvaro::CalendarSyncDialogTest)
#include "calendar_sync_dialog_test.moc"
