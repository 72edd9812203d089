// SPDX-License-Identifier: GPL-3.0-or-later
#include "caldav/fake_caldav_server.h"
#include "schedule/schedule_test_support.h"
#include "support/temp_folder.h"
#include "ui/caldav/calendar_sync_runner.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using testing::appointment;
using testing::at;
using testing::FakeCalDavServer;
using testing::TempFolder;

class FixedClock final : public Clock {
public:
    LocalDateTime now() const override { return {2024, 3, 1, 8, 0, 0}; }
};

struct Forward final : HttpTransport {
    explicit Forward(FakeCalDavServer& server) : server(server) {}
    HttpResponse send(const HttpRequest& request) override { return server.send(request); }
    FakeCalDavServer& server;
};

class CalendarSyncRunnerTest : public ::testing::Test {
protected:
    CalendarSyncRunnerTest() : store_(folder_ / "sched.db"), runner_(store_, clock_) {
        store_.load();
        store_.add(appointment("local", "Ours", at(2024, 3, 5, 14), at(2024, 3, 5, 15)));
        runner_.setCollection("https://dav.example/home/cal/",
                              [this] { return std::make_unique<Forward>(server_); });
    }
    // Runs the event loop until the sync that is due at once has run.
    void letTheDueSyncRun() {
        for (int turn = 0;
             turn < 1000 && runner_.timer().isActive() && runner_.timer().interval() == 0; ++turn)
            QCoreApplication::processEvents();
    }

    TempFolder folder_;
    FixedClock clock_;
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
        runner_.setCollection("https://dav.example/home/cal/",
                              [this] { return std::make_unique<Forward>(server_); });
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

TEST_F(CalendarSyncRunnerTest, AnAppointmentTheServerRefusesIsToldOnceAndTheSyncStillEnds) {
    struct Refusing final : HttpTransport {
        explicit Refusing(FakeCalDavServer& server) : server(server) {}
        HttpResponse send(const HttpRequest& request) override {
            if (request.method == "PUT" && request.body.find("Refused") != std::string::npos)
                return HttpResponse{400, {}, {}};
            return server.send(request);
        }
        FakeCalDavServer& server;
    };
    runner_.setCollection("https://dav.example/home/cal/",
                          [this] { return std::make_unique<Refusing>(server_); });
    store_.add(appointment("refused", "Refused", at(2024, 3, 6, 9), at(2024, 3, 6, 10)));
    QSignalSpy told(&runner_, &CalendarSyncRunner::failureChanged);
    QSignalSpy synced(&runner_, &CalendarSyncRunner::synced);
    for (int attempt = 0; attempt < 2; ++attempt) {
        runner_.syncNow();
        letTheDueSyncRun();
    }
    EXPECT_EQ(synced.count(), 2);
    ASSERT_EQ(told.count(), 1);
    EXPECT_EQ(runner_.failure(),
              QStringLiteral("The calendar server refused an appointment: \"Refused\" "
                             "(400 Bad Request)"));
    EXPECT_EQ(server_.bodies().size(), 1u);

    // A subject of ten thousand emoji is cut short in the tooltip, never inside a character.
    std::string party = "Refused ";
    for (int i = 0; i < 10000; ++i)
        party += "\xF0\x9F\x8E\x89"; // U+1F389
    store_.add(appointment("party", party, at(2024, 3, 7, 9), at(2024, 3, 7, 10)));
    runner_.syncNow();
    letTheDueSyncRun();
    ASSERT_EQ(told.count(), 2);
    QString shown = QStringLiteral("Refused ");
    for (int i = 0; i < 25; ++i)
        shown += QString::fromUtf8("\xF0\x9F\x8E\x89");
    EXPECT_EQ(runner_.failure(),
              QStringLiteral("The calendar server refused 2 appointments: \"Refused\" "
                             "(400 Bad Request), \"") +
                  shown + QChar(0x2026) + QStringLiteral("\" (400 Bad Request)"));
}

TEST_F(CalendarSyncRunnerTest, ASyncAskedForBeforeTheFileIsLoadedWaitsForIt) {
    TempFolder folder;
    AppointmentStore unloaded(folder / "sched.db");
    CalendarSyncRunner runner(unloaded, clock_);
    runner.setCollection("https://dav.example/home/cal/",
                         [this] { return std::make_unique<Forward>(server_); });
    QSignalSpy told(&runner, &CalendarSyncRunner::failureChanged);
    runner.started();
    for (int turn = 0; turn < 1000 && runner.timer().interval() == 0; ++turn)
        QCoreApplication::processEvents();
    EXPECT_TRUE(server_.requests().empty());
    EXPECT_EQ(told.count(), 0);
    EXPECT_TRUE(runner.timer().isActive());
    EXPECT_EQ(runner.timer().intervalAsDuration(), CalendarSyncRunner::debounce);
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
