// SPDX-License-Identifier: GPL-3.0-or-later
#include "caldav/fake_caldav_server.h"
#include "schedule/schedule_test_support.h"
#include "support/fixed_clock.h"
#include "support/temp_folder.h"
#include "ui/caldav/calendar_sync_runner.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTimer>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using testing::appointment;
using testing::at;
using testing::FakeCalDavServer;
using testing::InstantTransport;
using testing::TempFolder;

// Answers each request from the event loop, as the network does; never once it is gone.
struct AnsweredLater final : HttpTransport {
    explicit AnsweredLater(std::shared_ptr<InstantTransport> inner) : inner(std::move(inner)) {}
    void send(const HttpRequest& request, Answered answered) override {
        QTimer::singleShot(0, &context, [this, request, answered = std::move(answered)] {
            inner->send(request, answered);
        });
    }
    std::shared_ptr<InstantTransport> inner;
    QObject context;
};

// The factory of transports that answer from the server later.
CalendarSyncRunner::TransportFactory later(std::shared_ptr<InstantTransport> inner) {
    return [inner](CalendarSyncRunner::TransportReady ready) {
        ready(std::make_unique<AnsweredLater>(inner));
    };
}

std::shared_ptr<InstantTransport> borrowed(FakeCalDavServer& server) {
    return std::shared_ptr<InstantTransport>(std::shared_ptr<void>(), &server);
}

class CalendarSyncRunnerTest : public ::testing::Test {
protected:
    CalendarSyncRunnerTest() : store_(folder_ / "sched.db"), runner_(store_, clock_) {
        store_.load();
        store_.add(appointment("local", "Ours", at(2024, 3, 5, 14), at(2024, 3, 5, 15)));
        runner_.setCollection("https://dav.example/home/cal/", later(borrowed(server_)));
    }
    // Runs the event loop until the sync that is due at once has run to its end.
    void letTheDueSyncRun() {
        for (int turn = 0; turn < 1000 && (runner_.running() || (runner_.timer().isActive() &&
                                                                 runner_.timer().interval() == 0));
             ++turn)
            QCoreApplication::processEvents();
    }

    TempFolder folder_;
    FixedClock clock_{{2024, 3, 1, 8, 0, 0}};
    FakeCalDavServer server_;
    AppointmentStore store_;
    CalendarSyncRunner runner_;
};

TEST_F(CalendarSyncRunnerTest, SyncsOnlyOnceTheLoopRunsThenWaitsAPeriod) {
    QSignalSpy synced(&runner_, &CalendarSyncRunner::synced);
    runner_.started();
    EXPECT_TRUE(server_.requests().empty());
    letTheDueSyncRun();
    EXPECT_EQ(synced.count(), 1);
    EXPECT_EQ(server_.bodies().size(), 1u);
    EXPECT_TRUE(runner_.timer().isActive());
    EXPECT_EQ(runner_.timer().intervalAsDuration(), CalendarSyncRunner::period);
}

TEST_F(CalendarSyncRunnerTest, ALocalChangeWaitsForMoreEditsButNeverPutsOffADueSync) {
    runner_.started();
    letTheDueSyncRun();
    runner_.localChange();
    EXPECT_EQ(runner_.timer().intervalAsDuration(), CalendarSyncRunner::debounce);
    runner_.syncNow();
    runner_.localChange();
    EXPECT_EQ(runner_.timer().interval(), 0);
}

TEST_F(CalendarSyncRunnerTest, AFailureIsToldOnceAndItsRecoveryOnceWithNothingLost) {
    QSignalSpy told(&runner_, &CalendarSyncRunner::failureChanged);
    server_.unreachableFrom = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        runner_.syncNow();
        letTheDueSyncRun();
    }
    ASSERT_EQ(told.count(), 1);
    EXPECT_THAT(told.at(0).at(0).toString().toStdString(),
                ::testing::HasSubstr("Connection refused"));
    EXPECT_TRUE(store_.syncState("local")->dirty);
    EXPECT_EQ(runner_.toolTip(),
              QStringLiteral("Kelvaro\nCalendar sync failed: ") + runner_.failure());
    // It keeps trying on its own.
    EXPECT_EQ(runner_.timer().intervalAsDuration(), CalendarSyncRunner::period);

    server_.unreachableFrom.reset();
    runner_.syncNow();
    letTheDueSyncRun();
    ASSERT_EQ(told.count(), 2);
    EXPECT_EQ(told.at(1).at(0).toString(), QString());
    EXPECT_FALSE(store_.syncState("local")->dirty);
}

// While the sync waits for the server the event loop runs: "Sync Now", another calendar
// set up, an edit, all come in then. None starts a second sync inside the first, and none
// is forgotten: another sync follows shortly.
TEST_F(CalendarSyncRunnerTest, WhatIsAskedWhileASyncWaitsIsDoneRightAfterIt) {
    runner_.started();
    letTheDueSyncRun();
    int syncsRunning = 0;
    int mostAtOnce = 0;
    server_.beforeAnswer = [&](const HttpRequest&) {
        ++syncsRunning;
        mostAtOnce = std::max(mostAtOnce, syncsRunning);
        runner_.syncNow();
        runner_.setCollection("https://dav.example/home/cal/", later(borrowed(server_)));
        for (int turn = 0; turn < 10; ++turn)
            QCoreApplication::processEvents();
        --syncsRunning;
    };
    QSignalSpy synced(&runner_, &CalendarSyncRunner::synced);
    runner_.syncNow();
    letTheDueSyncRun();
    EXPECT_EQ(synced.count(), 1);
    EXPECT_EQ(mostAtOnce, 1);
    EXPECT_TRUE(runner_.timer().isActive());
    EXPECT_EQ(runner_.timer().intervalAsDuration(), CalendarSyncRunner::debounce);
}

// Refuses, or fails on, the PUT of every appointment whose subject begins with "Refused".
struct Refusing final : InstantTransport {
    Refusing(FakeCalDavServer& server, HttpResponse answer)
        : server(server), answer(std::move(answer)) {}
    HttpResponse respond(const HttpRequest& request) override {
        if (request.method == "PUT" && request.body.find("SUMMARY:Refused") != std::string::npos)
            return answer;
        return server.respond(request);
    }
    FakeCalDavServer& server;
    HttpResponse answer;
};

// A sync that ran to its end is never called failed: the tooltip names what the server
// refused and why, while the rest went out.
TEST_F(CalendarSyncRunnerTest, AnAppointmentTheServerRefusesIsNamedWithItsReasonButNotAsFailed) {
    const HttpResponse trouble{500,
                               {{"Content-Type", "text/plain; charset=utf-8"}},
                               "500 Internal Server Error\n\nServer got itself in trouble"};
    runner_.setCollection("https://dav.example/home/cal/",
                          later(std::make_shared<Refusing>(server_, trouble)));
    store_.add(appointment("lunch", "Refused lunch", at(2024, 3, 6, 9), at(2024, 3, 6, 10)));
    QSignalSpy failed(&runner_, &CalendarSyncRunner::failureChanged);
    QSignalSpy synced(&runner_, &CalendarSyncRunner::synced);
    runner_.syncNow();
    letTheDueSyncRun();
    EXPECT_EQ(synced.count(), 1);
    EXPECT_EQ(failed.count(), 0);
    EXPECT_EQ(runner_.failure(), QString());
    EXPECT_EQ(runner_.toolTip(),
              QStringLiteral("Kelvaro\nCalendar sync: 1 of 2 sent; 1 refused: \"Refused lunch\": "
                             "500 Internal Server Error: Server got itself in trouble"));
    EXPECT_EQ(server_.bodies().size(), 1u);
    // Offered again once its wait is over, not a whole period later.
    EXPECT_EQ(runner_.timer().intervalAsDuration(), std::chrono::minutes(1));

    // Many of them: a few named, each name cut short, never inside a character.
    runner_.setCollection("https://dav.example/home/cal/",
                          later(std::make_shared<Refusing>(server_, HttpResponse{400, {}, {}})));
    std::string party = "Refused ";
    for (int i = 0; i < 10000; ++i)
        party += "\xF0\x9F\x8E\x89"; // U+1F389
    store_.add(appointment("party", party, at(2024, 3, 7, 9), at(2024, 3, 7, 10)));
    for (int i = 0; i < 3; ++i)
        store_.add(appointment("more" + std::to_string(i), "Refused " + std::to_string(i),
                               at(2024, 3, 8, 9), at(2024, 3, 8, 10)));
    store_.add(appointment("fine", "Fine", at(2024, 3, 9, 9), at(2024, 3, 9, 10)));
    runner_.syncNow();
    letTheDueSyncRun();
    QString shown = QStringLiteral("Refused ");
    for (int i = 0; i < 15; ++i)
        shown += QString::fromUtf8("\xF0\x9F\x8E\x89");
    EXPECT_EQ(runner_.toolTip(),
              QStringLiteral("Kelvaro\nCalendar sync: 1 of 6 sent; 5 refused: \"Refused lunch\": "
                             "500 Internal Server Error: Server got itself in trouble; \"") +
                  shown + QChar(0x2026) +
                  QStringLiteral("\": 400 Bad Request; \"Refused 0\": 400 Bad Request and 2 more"));
    EXPECT_EQ(failed.count(), 0);
}

// "Failed" is said of a sync that did not run to its end, and only then.
TEST_F(CalendarSyncRunnerTest, TheTooltipSaysFailedOnlyWhenTheSyncFailed) {
    QSignalSpy tips(&runner_, &CalendarSyncRunner::toolTipChanged);
    server_.unreachableFrom = 0;
    runner_.syncNow();
    letTheDueSyncRun();
    EXPECT_EQ(runner_.toolTip(),
              QStringLiteral("Kelvaro\nCalendar sync failed: Connection refused by dav.example"));

    server_.unreachableFrom.reset();
    runner_.syncNow();
    letTheDueSyncRun();
    EXPECT_EQ(runner_.toolTip(), QStringLiteral("Kelvaro"));
    EXPECT_EQ(tips.count(), 2);
    EXPECT_EQ(runner_.timer().intervalAsDuration(), CalendarSyncRunner::period);
}

// An event of another program this one cannot read is named at the sync that meets it, and
// not at every sync after while it stays as it is.
TEST_F(CalendarSyncRunnerTest, AnUnreadableEventOnTheServerIsNamedOnce) {
    server_.putElsewhere("broken%20event.ics", "BEGIN:VCALENDAR\r\nthis is not iCalendar");
    QSignalSpy tips(&runner_, &CalendarSyncRunner::toolTipChanged);
    runner_.syncNow();
    letTheDueSyncRun();
    EXPECT_EQ(runner_.toolTip(), QStringLiteral("Kelvaro\nCalendar sync: 1 event on the server "
                                                "cannot be read and is left as it is: "
                                                "\"broken event.ics\""));
    for (int attempt = 0; attempt < 2; ++attempt) {
        runner_.syncNow();
        letTheDueSyncRun();
        EXPECT_EQ(runner_.toolTip(), QStringLiteral("Kelvaro"));
    }
    EXPECT_EQ(tips.count(), 2);
    EXPECT_EQ(runner_.failure(), QString());
}

TEST_F(CalendarSyncRunnerTest, ASyncAskedForBeforeTheFileIsLoadedWaitsForIt) {
    TempFolder folder;
    AppointmentStore unloaded(folder / "sched.db");
    CalendarSyncRunner runner(unloaded, clock_);
    runner.setCollection("https://dav.example/home/cal/", later(borrowed(server_)));
    QSignalSpy told(&runner, &CalendarSyncRunner::failureChanged);
    runner.started();
    for (int turn = 0; turn < 1000 && runner.timer().interval() == 0; ++turn)
        QCoreApplication::processEvents();
    EXPECT_TRUE(server_.requests().empty());
    EXPECT_EQ(told.count(), 0);
    EXPECT_TRUE(runner.timer().isActive());
    EXPECT_EQ(runner.timer().intervalAsDuration(), CalendarSyncRunner::debounce);
}

// The window closed while a request was out: the sync is dropped there, nothing more goes
// out, and what it had not sent stays queued.
TEST_F(CalendarSyncRunnerTest, ARunnerGoneWhileASyncWaitsDropsItLosingNothing) {
    auto runner = std::make_unique<CalendarSyncRunner>(store_, clock_);
    runner->setCollection("https://dav.example/home/cal/", later(borrowed(server_)));
    QSignalSpy synced(runner.get(), &CalendarSyncRunner::synced);
    runner->syncNow();
    for (int turn = 0; turn < 1000 && server_.requests().empty(); ++turn)
        QCoreApplication::processEvents();
    ASSERT_TRUE(runner->running());
    const std::size_t sent = server_.requests().size();
    runner.reset();
    for (int turn = 0; turn < 100; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(server_.requests().size(), sent);
    EXPECT_EQ(synced.count(), 0);
    EXPECT_TRUE(store_.syncState("local")->dirty);
}

TEST_F(CalendarSyncRunnerTest, WithoutAUrlNothingIsEverScheduled) {
    runner_.setCollection({}, {});
    runner_.started();
    runner_.localChange();
    runner_.syncNow();
    EXPECT_FALSE(runner_.timer().isActive());
}

} // namespace
} // namespace kelvaro
