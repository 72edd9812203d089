// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/schedule/appointment_store.h"
#include "fake_notification_server.h"
#include "private_bus.h"
#include "support/fixed_clock.h"
#include "support/main_form_harness.h"
#include "ui/schedule/desktop_notification.h"
#include "ui/schedule/reminder_alarm.h"
#include "ui/schedule/reminder_center.h"
#include "ui/schedule/reminder_window.h"

#include <QDBusConnection>
#include <QListWidget>
#include <QLocale>
#include <QTest>
#include <filesystem>
#include <memory>

using namespace kelvaro;
using namespace kelvaro::testing;

namespace {

// The name of the test's own connection to the private bus: opened once in initTestCase, looked up
// again by client() and closed in cleanupTestCase.
const QString clientName = QStringLiteral("kelvaro-notifier");

// A reminder `advance` minutes before an appointment on 13 December 2026.
DueReminder reminder(const QString& subject, int hour, int advance = 15,
                     const QString& location = {}) {
    DueReminder due;
    // The key pairs the subject with the start, so reminders with different subjects or hours stay
    // apart.
    due.occurrence.key = {subject.toStdString(), {2026, 12, 13, hour, 0, 0}};
    due.occurrence.fields.subject = subject.toStdString();
    due.occurrence.fields.location = location.toStdString();
    due.occurrence.fields.start = {2026, 12, 13, hour, 0, 0};
    // Every reminder's appointment lasts one hour from its start.
    due.occurrence.fields.end = {2026, 12, 13, hour + 1, 0, 0};
    due.occurrence.fields.reminder = true;
    due.occurrence.fields.reminderMinutes = advance;
    // The moment is `advance` minutes before the start, borrowing an hour by rounding up: hour 9
    // and advance 15 give 9 - 74 / 60 = 8 and (60 - 15) % 60 = 45, so 08:45; advance 0 gives hour
    // - 0 and minute 0, the start itself. It holds while the moment stays on the same day.
    due.moment = {2026, 12, 13, hour - (advance + 59) / 60, (60 - advance % 60) % 60, 0};
    return due;
}

// The subjects in the reminders' own order, so a reported batch compares as a plain string list.
QStringList subjects(const std::vector<DueReminder>& reminders) {
    QStringList result;
    for (const DueReminder& r : reminders)
        result << QString::fromStdString(r.occurrence.fields.subject);
    return result;
}

// What the notifier reported, one entry per signal.
struct Reports {
    // One list per notShown signal, so a test sees how the reminders were grouped into batches.
    QList<QStringList> notShown;
    // Flat, one subject per open request, since that signal carries a single reminder.
    QStringList opened;
    // One list per snooze request, grouped as the signal delivered them.
    QList<QStringList> snoozed;

    // The lambdas are connected without a context object, so each connection lasts as long as the
    // notifier does.
    explicit Reports(DesktopNotifier& notifier) {
        QObject::connect(&notifier, &DesktopNotifier::notShown,
                         [this](const std::vector<DueReminder>& r) { notShown << subjects(r); });
        QObject::connect(&notifier, &DesktopNotifier::openRequested,
                         [this](const DueReminder& r) { opened << subjects({r}); });
        QObject::connect(&notifier, &DesktopNotifier::snoozeRequested,
                         [this](const std::vector<DueReminder>& r) { snoozed << subjects(r); });
    }
};

} // namespace

// Reminders as desktop notifications, against a notification service the test runs on a
// bus of its own: what each bubble carries, the person's answers, bubbles that go
// unanswered, and services that fail or do not answer.
class DesktopNotificationTest final : public QObject {
    Q_OBJECT

    std::unique_ptr<PrivateBus> bus_;
    // Replaced in every init, so bubble ids start from 1 and the recorded bubbles start empty in
    // each test.
    std::unique_ptr<FakeNotificationServer> server_;
    // Also rebuilt per test, so no unanswered bubble or waiting call carries over from one test to
    // the next.
    std::unique_ptr<DesktopNotifier> notifier_;
    std::unique_ptr<Reports> reports_;

    // Looks up the connection initTestCase opened by name; it does not open a new one.
    QDBusConnection client() const { return QDBusConnection(clientName); }

private slots:
    void initTestCase() {
        // Dates in the bubble's text as a reader of these tests expects them.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // One bus for the whole run; each test's server and notifier connect to it afresh.
        bus_ = std::make_unique<PrivateBus>();
        // A failure here stops every test, with the bus's own reason in the message.
        QVERIFY2(bus_->isRunning(), qPrintable(bus_->failure()));
        QVERIFY(QDBusConnection::connectToBus(bus_->address(), clientName).isConnected());
    }

    void init() {
        // The server takes the notification service's name before the notifier is built, so the
        // notifier finds it from its first call.
        server_ = std::make_unique<FakeNotificationServer>(bus_->address());
        QVERIFY(server_->isRegistered());
        notifier_ = std::make_unique<DesktopNotifier>(client(), nullptr);
        // Connected before any notify, so no signal of the test goes unrecorded.
        reports_ = std::make_unique<Reports>(*notifier_);
    }

    void cleanup() {
        // Torn down in the reverse order of init; the server goes last, which releases the service
        // name for the next test's server.
        reports_.reset();
        notifier_.reset();
        server_.reset();
    }

    // Closes the client connection while the bus it uses is still running.
    void cleanupTestCase() { QDBusConnection::disconnectFromBus(clientName); }

    // The same location under two services: one that reads markup, where <, > and & must arrive as
    // entities, and one of plain text, where the body passes unchanged. The date line is the en_US
    // short date set in initTestCase.
    void aBubbleCarriesTheSubjectItsTimeAndPlaceAndStaysUntilAnswered_data() {
        QTest::addColumn<QStringList>("capabilities");
        QTest::addColumn<QString>("body");
        QTest::newRow("a service that reads markup in the body")
            << QStringList{QStringLiteral("actions"), QStringLiteral("body"),
                           QStringLiteral("body-markup")}
            << QStringLiteral("12/13/26 09:00\nRoom &lt;3&gt; &amp; Hall &lt;a href=x&gt;");
        QTest::newRow("a service of plain text")
            << QStringList{QStringLiteral("actions"), QStringLiteral("body")}
            << QStringLiteral("12/13/26 09:00\nRoom <3> & Hall <a href=x>");
    }
    void aBubbleCarriesTheSubjectItsTimeAndPlaceAndStaysUntilAnswered() {
        QFETCH(QStringList, capabilities);
        QFETCH(QString, body);
        // Set before notify, since GetCapabilities answers with this field when the notifier asks.
        server_->capabilities = capabilities;
        // Markup-like characters and ampersands in the subject check that the summary is never
        // escaped.
        const QString subject = QStringLiteral("Q&A <b>with</b> Tom & Co (Room <3>)");
        // A 15-minute reminder for 09:00 and one due at the very start of 10:00, so the two
        // urgencies can be compared.
        notifier_->notify({reminder(subject, 9, 15, QStringLiteral("Room <3> & Hall <a href=x>")),
                           reminder(QStringLiteral("Standup"), 10, 0)});
        // Waits, since the notifier's calls and their replies travel over the bus asynchronously.
        QTRY_COMPARE(server_->bubbles.size(), 2);
        QTRY_COMPARE(notifier_->unanswered(), 2);

        const FakeNotificationServer::Bubble ahead = server_->bubbles[0];
        QCOMPARE(ahead.appName, QStringLiteral("Kelvaro"));
        QCOMPARE(ahead.summary, subject); // the summary is plain text for every service
        QCOMPARE(ahead.body, body);
        // Action keys and their labels alternate, as the notification protocol lays out its
        // actions list; "default" is a click on the bubble itself.
        QCOMPARE(ahead.actions,
                 (QStringList{"default", "Open", "open", "Open", "snooze", "Snooze 5 minutes"}));
        // An expiry timeout of 0 asks the service never to let the bubble expire.
        QCOMPARE(ahead.timeout, 0);
        // A resident bubble is not removed by the service when an action is invoked, so the
        // notifier has to withdraw it.
        QCOMPARE(ahead.hints.value(QStringLiteral("resident")), QVariant(true));
        QCOMPARE(ahead.hints.value(QStringLiteral("desktop-entry")), QVariant("kelvaro"));
        const QVariant urgency = ahead.hints.value(QStringLiteral("urgency"));
        QCOMPARE(urgency.metaType(), QMetaType::fromType<uchar>()); // a byte, as servers want
        QCOMPARE(urgency.toInt(), 1);                               // normal, ahead of time

        const FakeNotificationServer::Bubble now = server_->bubbles[1];
        QCOMPARE(now.summary, QStringLiteral("Standup"));
        // Without a location the body is only the date line, with no trailing newline.
        QCOMPARE(now.body, QStringLiteral("12/13/26 10:00"));
        QCOMPARE(now.hints.value(QStringLiteral("urgency")).toInt(), 2); // critical: it starts
        // Both reminders became bubbles; nothing fell back to the window.
        QVERIFY(reports_->notShown.isEmpty());
    }

    void theAnswerToABubbleIsReportedOnceAndTheBubbleWithdrawn_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("opens");
        QTest::newRow("Open") << QStringLiteral("open") << true;
        // "default" is what the service sends for a click on the bubble's body; it opens like the
        // Open button.
        QTest::newRow("a click on the bubble") << QStringLiteral("default") << true;
        QTest::newRow("Snooze 5 minutes") << QStringLiteral("snooze") << false;
    }
    void theAnswerToABubbleIsReportedOnceAndTheBubbleWithdrawn() {
        QFETCH(QString, action);
        QFETCH(bool, opens);
        // A fresh server and notifier, so this bubble is the only one and bubbles[0] is it.
        notifier_->notify({reminder(QStringLiteral("Dentist"), 9)});
        QTRY_COMPARE(notifier_->unanswered(), 1);
        const uint id = server_->bubbles[0].id;
        // Sends ActionInvoked as the service would after the person's answer.
        server_->invokeAction(id, action);
        // A resident bubble stays after an action until its program closes it.
        QTRY_COMPARE(server_->closedByClient, QList<uint>{id});
        // Answered and withdrawn, the bubble no longer counts as waiting.
        QCOMPARE(notifier_->unanswered(), 0);
        // Answered twice (a second click before it went), it counts once.
        server_->invokeAction(id, action);
        // A bubble sent after the second click: once it counts as unanswered, the click, which the
        // server sent earlier, has been handled too.
        notifier_->notify({reminder(QStringLiteral("Call"), 11)});
        QTRY_COMPARE(notifier_->unanswered(), 1); // after the second click went by
        // Exactly one report, opened or snoozed as the action decides, despite the two clicks.
        QCOMPARE(reports_->opened, opens ? QStringList{"Dentist"} : QStringList());
        QCOMPARE(reports_->snoozed,
                 opens ? QList<QStringList>() : QList<QStringList>{QStringList{"Dentist"}});
        QVERIFY(reports_->notShown.isEmpty());
    }

    // Reasons as the notification protocol numbers them: 1 expired, 2 dismissed by the person, 4
    // undefined; 3, closed by a call, is what CloseNotification sends.
    void aBubbleTheServiceClosesUnansweredStaysPending_data() {
        QTest::addColumn<uint>("reason");
        QTest::addColumn<bool>("pending");
        QTest::newRow("expired") << 1u << true;
        QTest::newRow("gone for a reason the service does not give") << 4u << true;
        QTest::newRow("dismissed by the person") << 2u << false;
    }
    void aBubbleTheServiceClosesUnansweredStaysPending() {
        QFETCH(uint, reason);
        QFETCH(bool, pending);
        notifier_->notify(
            {reminder(QStringLiteral("Dentist"), 9), reminder(QStringLiteral("Marker"), 10)});
        QTRY_COMPARE(notifier_->unanswered(), 2);
        // The first bubble goes with the reason under test, the second with an expiry, whose
        // report always comes.
        server_->close(server_->bubbles[0].id, reason);
        // The second one expires after it, so the first's closing has been seen by then.
        server_->close(server_->bubbles[1].id, 1);
        QTRY_COMPARE(notifier_->unanswered(), 0);
        // One list per reported bubble, in the order they closed: Dentist only when its reason
        // leaves it pending, then Marker.
        QList<QStringList> expected;
        if (pending)
            expected << QStringList{"Dentist"};
        expected << QStringList{"Marker"};
        QCOMPARE(reports_->notShown, expected);
        // Listed in the window, its bubble is not withdrawn again.
        QVERIFY(server_->closedByClient.isEmpty());
    }

    void aServiceThatDoesNotAnswerLeavesTheBatchToTheWindowOnce() {
        // GetCapabilities is held, so the notifier never learns what the service can show.
        server_->holdCapabilities = true;
        // A short wait keeps the test quick; it is set back to answerWaitMs further on.
        notifier_->setAnswerWait(200);
        notifier_->notify(
            {reminder(QStringLiteral("Dentist"), 9), reminder(QStringLiteral("Call"), 10)});
        QVERIFY(reports_->notShown.isEmpty()); // nothing was waited for
        // Once the wait runs out, the whole batch is reported as one list, in its own order.
        QTRY_COMPARE(reports_->notShown, (QList<QStringList>{QStringList{"Dentist", "Call"}}));
        // The service wakes up: still one list, and no bubble comes late.
        server_->holdCapabilities = false;
        // The held capabilities reply now arrives; it must bring neither bubbles for Dentist and
        // Call nor a second report.
        server_->answerHeld();
        notifier_->setAnswerWait(DesktopNotifier::answerWaitMs);
        notifier_->notify({reminder(QStringLiteral("Tea"), 16)});
        QTRY_COMPARE(notifier_->unanswered(), 1);
        // Only Tea's bubble exists, so the late answer sent nothing for the earlier batch.
        QCOMPARE(server_->bubbles.size(), 1);
        QCOMPARE(server_->bubbles[0].summary, QStringLiteral("Tea"));
        QCOMPARE(reports_->notShown.size(), 1);
    }

    void aBubbleThatComesTooLateIsWithdrawnAndItsAnswerIgnored() {
        // The first Notify is recorded but its reply held back.
        server_->holdNotify = true;
        notifier_->setAnswerWait(200);
        notifier_->notify(
            {reminder(QStringLiteral("Dentist"), 9), reminder(QStringLiteral("Call"), 10)});
        QTRY_COMPARE(reports_->notShown, (QList<QStringList>{QStringList{"Dentist", "Call"}}));
        QCOMPARE(server_->bubbles.size(), 1); // the rest was never sent
        const uint late = server_->bubbles[0].id;
        // The held reply arrives with the bubble's id after its batch was already reported.
        server_->answerHeld();
        QTRY_COMPARE(server_->closedByClient, QList<uint>{late});
        // The person answers the withdrawn bubble anyway; the check on opened below shows the
        // answer goes unreported.
        server_->invokeAction(late, QStringLiteral("open"));

        server_->holdNotify = false;
        notifier_->notify({reminder(QStringLiteral("Tea"), 16)});
        QTRY_COMPARE(notifier_->unanswered(), 1);
        server_->invokeAction(server_->bubbles.last().id, QStringLiteral("open"));
        QTRY_COMPARE(reports_->opened, QStringList{"Tea"}); // not the late Dentist
        QCOMPARE(reports_->notShown.size(), 1);
    }

    void aBatchThatFailsPartWayListsOnlyTheRest() {
        // The first Notify succeeds; the second and every later one fails with an error.
        server_->failNotifyFrom = 2;
        notifier_->notify({reminder(QStringLiteral("Dentist"), 9),
                           reminder(QStringLiteral("Call"), 10),
                           reminder(QStringLiteral("Tea"), 16)});
        // Call, which failed, and Tea, never sent after the failure, go to the window together.
        QTRY_COMPARE(reports_->notShown, (QList<QStringList>{QStringList{"Call", "Tea"}}));
        QCOMPARE(notifier_->unanswered(), 1); // the Dentist's bubble stays a bubble
        // The Dentist's bubble and the record of the failed Call; Tea was not sent.
        QCOMPARE(server_->bubbles.size(), 2);
    }

    void withoutAServiceTheRemindersGoToTheWindow_data() {
        QTest::addColumn<bool>("busConnected");
        QTest::newRow("a bus where no service runs") << true;
        QTest::newRow("no bus at all") << false;
    }
    void withoutAServiceTheRemindersGoToTheWindow() {
        QFETCH(bool, busConnected);
        // With the server gone nothing owns the service's name, and the private bus starts no
        // service for it, so a call fails at once.
        server_.reset();
        DesktopNotifier notifier(
            busConnected ? client() : QDBusConnection(QStringLiteral("no such bus")), nullptr);
        // Declared after the notifier, this local Reports is destroyed before it at the end of the
        // scope.
        Reports reports(notifier);
        notifier.notify({reminder(QStringLiteral("Dentist"), 9)});
        // The single reminder is reported as not shown, as a list of its own.
        QTRY_COMPARE(reports.notShown, (QList<QStringList>{QStringList{"Dentist"}}));
        QCOMPARE(notifier.unanswered(), 0);
    }

    // The running program's reminders: one due goes to the service as a bubble, and when the
    // service lets it expire unanswered, the window of our own lists it.
    void aReminderWhoseBubbleExpiresIsListedInTheWindow() {
        FreshHome home(FreshHome::Start::Again);
        QVERIFY(home.isReady());
        AppointmentStore store(std::filesystem::path("dat/sched.db"));
        store.load();
        Appointment dentist;
        dentist.subject = "Dentist";
        dentist.start = {2026, 12, 13, 10, 0, 0};
        dentist.end = {2026, 12, 13, 11, 0, 0};
        dentist.reminder = true;
        dentist.reminderMinutes = 15;
        // Due at 09:45, fifteen minutes before its 10:00 start.
        store.add(dentist);
        // At 09:00 nothing is due yet when the appointments are loaded.
        FixedClock clock({2026, 12, 13, 9, 0, 0});
        QWidget mainWindow;
        // The center gets the client connection, so its notifier talks to the fake server on the
        // private bus.
        ReminderCenter center(store, clock, &mainWindow, client());
        center.appointmentsLoaded();
        clock.set({2026, 12, 13, 9, 45, 0});
        // Checking at 09:45 makes the Dentist's reminder due.
        center.alarm()->check();
        QTRY_COMPARE(center.notifier()->unanswered(), 1);
        QCOMPARE(server_->bubbles[0].summary, QStringLiteral("Dentist"));
        // While the bubble is up, the program's own window does not exist.
        QVERIFY(!center.window());

        // Reason 1, expired: the reminder stays pending and goes to the window.
        server_->close(server_->bubbles[0].id, 1);
        QTRY_VERIFY(center.window() && center.window()->isVisible());
        QCOMPARE(center.window()->list()->count(), 1);
        // The row ends with the start time and the subject.
        QVERIFY(center.window()->list()->item(0)->text().endsWith(QStringLiteral("10:00 Dentist")));
    }
};

// QTEST_MAIN runs the private slots with init and cleanup around each; the moc include builds the
// Q_OBJECT class defined in this source file.
QTEST_MAIN(DesktopNotificationTest)
#include "desktop_notification_test.moc"
