// SPDX-License-Identifier: GPL-3.0-or-later
#include "caldav/fake_caldav_server.h"
#include "ui/caldav/calendar_sync_dialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <functional>

namespace kelvaro {

using testing::FakeCalDavServer;

struct Forward final : HttpTransport {
    explicit Forward(FakeCalDavServer& server) : server(server) {}
    HttpResponse send(const HttpRequest& request) override { return server.send(request); }
    FakeCalDavServer& server;
};

struct FailingTls final : HttpTransport {
    HttpResponse send(const HttpRequest&) override {
        throw TransportError(TransportError::Kind::Tls,
                             "The secure connection to dav.example failed: its certificate is "
                             "not trusted or the connection is not secure (self signed)");
    }
};

class CalendarSyncDialogTest : public QObject {
    Q_OBJECT

private slots:
    void testConnectionSaysPlainlyWhatHappened_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("serverCase");
        QTest::addColumn<QString>("says");
        QTest::newRow("a calendar") << QStringLiteral("https://dav.example/") << 0
                                    << QStringLiteral("Connected: the calendar \"Work\" at "
                                                      "https://dav.example/home/cal/.");
        QTest::newRow("a wrong password") << QStringLiteral("https://dav.example/home/cal/") << 1
                                          << QStringLiteral("did not accept the user name or "
                                                            "password (401 Unauthorized).");
        QTest::newRow("no server") << QStringLiteral("https://dav.example/home/cal/") << 2
                                   << QStringLiteral("Connection refused");
        QTest::newRow("not a calendar") << QStringLiteral("https://dav.example/nothing/") << 0
                                        << QStringLiteral("There is nothing at "
                                                          "https://dav.example/nothing/");
        QTest::newRow("an untrusted certificate") << QStringLiteral("https://dav.example/") << 3
                                                  << QStringLiteral("certificate is not trusted");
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
        dialog.findChild<QLineEdit*>(QStringLiteral("CalDavUserEdit"))
            ->setText(QStringLiteral(" anna "));
        auto* password = dialog.findChild<QLineEdit*>(QStringLiteral("CalDavPasswordEdit"));
        password->setText(QStringLiteral("s3cret "));
        QCOMPARE(password->echoMode(), QLineEdit::Password);
        dialog.findChild<QPushButton*>(QStringLiteral("TestConnectionButton"))->click();
        QVERIFY2(dialog.status().contains(says), qPrintable(dialog.status()));
        QCOMPARE(givenUser, QStringLiteral("anna"));
        // A password is taken as typed: spaces may belong to it.
        QCOMPARE(givenPassword, QStringLiteral("s3cret "));
        QVERIFY(!dialog.status().contains(QStringLiteral("s3cret")));
    }
};

} // namespace kelvaro

QTEST_MAIN(kelvaro::CalendarSyncDialogTest)
#include "calendar_sync_dialog_test.moc"
