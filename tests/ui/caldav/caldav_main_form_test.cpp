// SPDX-License-Identifier: GPL-3.0-or-later
#include "schedule/schedule_test_support.h"
#include "support/main_form_harness.h"
#include "ui/caldav/calendar_sync_runner.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSystemTrayIcon>
#include <QTcpServer>
#include <QTest>

using namespace kelvaro;

// The calendar sync inside the main window: its menu items, its one timer fed by local
// changes, and a failure shown in the tray's tooltip only.
class CaldavMainFormTest final : public QObject {
    Q_OBJECT

    // The sync's first failure shows in the tray's tooltip with `reason`, and in no box.
    static void failureInTheTooltip(testing::MainFormHarness& h, const QString& reason) {
        // The runner is found by its object name, and a null result fails here before it is used.
        auto* runner = h.form->findChild<CalendarSyncRunner*>(QStringLiteral("CalendarSyncRunner"));
        QVERIFY(runner != nullptr);
        // Polls while letting events run, since the first sync fails only after the loop has
        // turned.
        QTRY_VERIFY(!runner->failure().isEmpty());
        const QString tip = h.trayIcon()->toolTip();
        QVERIFY2(tip.startsWith(QStringLiteral("Kelvaro\nCalendar sync failed: ")),
                 qPrintable(tip));
        QVERIFY2(tip.contains(reason), qPrintable(tip));
        // A sync failure must not raise an error box.
        QVERIFY(h.messages.errors.isEmpty());
    }

private slots:
    void theMenuOffersSetUpAndSyncNowBetweenSaveAndExit() {
        testing::FreshHome home;
        QVERIFY(home.isReady());
        testing::MainFormHarness h;
        h.form->formCreate();
        const QList<QAction*> actions =
            h.form->findChild<QMenu*>(QStringLiteral("muFile"))->actions();
        // Gives the index of the File menu action with that object name, or -1 when there is none.
        const auto position = [&](const char* name) {
            for (int i = 0; i < actions.size(); ++i)
                if (actions[i]->objectName() == QLatin1String(name))
                    return i;
            return -1;
        };
        // The sync items come after Save, Sync Now directly after Calendar Sync, and both before
        // Exit.
        QVERIFY(position("muCalendarSync") > position("muSave"));
        QCOMPARE(position("muSyncNow"), position("muCalendarSync") + 1);
        QVERIFY(position("muSyncNow") < position("muExit"));
        QCOMPARE(h.form->findChild<QAction*>(QStringLiteral("muCalendarSync"))->text(),
                 QStringLiteral("Calendar Sync\u2026"));
    }

    void aServerThatCannotBeReachedIsToldInTheTooltipAndChangesStillWait() {
        quint16 closed = 0;
        {
            // The probe takes a free local port and gives it up at the end of the block, so
            // nothing listens there and the URL below is refused.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            closed = probe.serverPort();
        }
        testing::FreshHome home;
        QVERIFY(home.isReady());
        testing::FreshHome::settings().setValue(
            QStringLiteral("General/CalDAV URL"),
            QStringLiteral("http://127.0.0.1:%1/cal/").arg(closed));
        testing::MainFormHarness h;
        h.form->formCreate();
        failureInTheTooltip(h, QStringLiteral("cannot be reached"));
        // A failed QVERIFY in the helper returns only from the helper, so the test must stop here
        // itself.
        if (QTest::currentTestFailed())
            return;
        auto* runner = h.form->findChild<CalendarSyncRunner*>(QStringLiteral("CalendarSyncRunner"));

        // Adding an appointment is a local change, and even after the failure it sets the timer to
        // the debounce wait.
        h.workspace.appointments().add(testing::appointment("offline", "Made offline",
                                                                    testing::at(2026, 12, 14, 9),
                                                                    testing::at(2026, 12, 14, 10)));
        QCOMPARE(runner->timer().intervalAsDuration(), CalendarSyncRunner::debounce);
        // Not sent, the appointment stays marked dirty, to be sent by a later sync.
        QVERIFY(h.workspace.appointments().syncState("offline")->dirty);
    }

    // The network parts' module missing or broken: the sync says why where it says every
    // failure, and setting it up says why in a box instead of opening a dialog that could
    // reach nothing. The rest of the program is untouched.
    void withoutTheNetworkPartsTheSyncSaysWhy() {
        testing::FreshHome home;
        QVERIFY(home.isReady());
        testing::FreshHome::settings().setValue(QStringLiteral("General/CalDAV URL"),
                                                QStringLiteral("http://127.0.0.1:1/cal/"));
        // A source that fails: it writes its reason through error and gives no parts.
        const NetworkPartsSource missing = [](QString* error) -> NetworkParts* {
            *error = QStringLiteral("kelvaro-network.so: cannot open shared object file");
            return nullptr;
        };
        // The harness gets a fixed start time and this failing source.
        testing::MainFormHarness h({2026, 12, 13, 9, 30, 0}, missing);
        h.form->formCreate();
        failureInTheTooltip(h, QStringLiteral("The network part of Kelvaro cannot be loaded: "
                                              "kelvaro-network.so: cannot open shared object file"));
        if (QTest::currentTestFailed())
            return;

        // Setting up the sync is asked for from the menu while the network parts are still
        // missing.
        h.form->findChild<QAction*>(QStringLiteral("muCalendarSync"))->trigger();
        // The box carries the source's reason with a full stop added, and it is the only error
        // shown.
        QCOMPARE(h.messages.errors, QStringList{QStringLiteral(
                                        "The calendar sync cannot be set up: "
                                        "kelvaro-network.so: cannot open shared object file.")});
    }
};

QTEST_MAIN(CaldavMainFormTest)
#include "caldav_main_form_test.moc"
