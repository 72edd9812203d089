// SPDX-License-Identifier: GPL-3.0-or-later
// Appointments the server will not store or fails on: told, held back, offered again.
#include "calendar_sync_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using namespace synctest;

class CalendarSyncRefusals : public CalendarSyncFixture {};

// A server that will not store one appointment (many do not know lunar recurrence rules)
// or fails on it refuses that one; the others still go, and it stays here, queued, told
// with the server's reason at each sync. A refusal of the user or of the whole collection
// still ends the sync.
TEST_P(CalendarSyncRefusals, AnAppointmentTheServerRefusesOrFailsOnIsToldAndTheRestGoOut) {
    const std::string caldavError =
        R"(<D:error xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav">)"
        R"(<C:valid-calendar-object-resource/></D:error>)";
    const std::string longText(300, 'x');
    struct Case {
        Answer answer;
        const char* told; // null: the sync ends
    };
    const Case cases[] = {
        {{400, "text/plain; charset=utf-8", "Bad Request"}, "400 Bad Request"},
        {{409, "", ""}, "409 Conflict"},
        {{415, "", ""}, "415 Unsupported Media Type"},
        {{403, "application/xml", caldavError}, "403 Forbidden: valid-calendar-object-resource"},
        {{500, "text/plain", "500 Internal Server Error\n\nServer got itself in trouble"},
         "500 Internal Server Error: Server got itself in trouble"},
        {{500, "text/plain", "RSCALE is not supported"},
         "500 Internal Server Error: RSCALE is not supported"},
        {{500, "text/plain", longText}, "500 Internal Server Error"},
        {{502, "text/html", "<html><body><h1>Bad Gateway</h1></body></html>"}, "502 Bad Gateway"},
        {{503, "", ""}, "503 Service Unavailable"},
        {{403, "", ""}, nullptr},
        {{507, "", ""}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.status);
        TempFolder folder;
        AppointmentStore store(folder / "sched.db");
        store.load();
        FailingOne failing;
        failing.server.offersSyncCollection = GetParam();
        failing.answer = c.answer;
        store.add(lunarSeries());
        store.add(local);
        if (c.told == nullptr) {
            EXPECT_THROW(syncAtOnce(store, failing, calendarUrl, now), Error);
            EXPECT_TRUE(store.syncState("lunar")->dirty);
            continue;
        }
        // The second sync comes before the wait is over: it is told again, not sent.
        for (int round = 0; round < 2; ++round) {
            const SyncReport report = syncAtOnce(store, failing, calendarUrl, now);
            const RefusedAppointment told{"lunar", "Mid-Autumn", c.told, false};
            EXPECT_EQ(report.refused, std::vector{told});
            EXPECT_EQ(report.sent, round == 0 ? 1u : 0u);
            EXPECT_EQ(report.retryIn, std::chrono::minutes(1));
        }
        EXPECT_EQ(failing.tries, 1u);
        EXPECT_EQ(onServer(failing.server), std::vector{local});
        EXPECT_EQ(sortedByUid(store.appointments()), sortedByUid({lunarSeries(), local}));
        EXPECT_TRUE(store.syncState("lunar")->dirty);
        EXPECT_FALSE(store.syncState("local")->dirty);
    }
}

// The failing one is offered again after 1, 2, 4 ... minutes, never more than an hour apart,
// even over a restart; meanwhile what changes behind it still goes out. The user's change of
// it, or a clock set back, has it offered at once.
TEST_P(CalendarSyncRefusals, AFailingAppointmentIsOfferedAgainAfterEverLongerWaits) {
    FailingOne failing;
    failing.server.offersSyncCollection = GetParam();
    store_->add(lunarSeries());
    struct Step {
        int minute;
        bool offered;
        int retryIn;
    };
    const Step steps[] = {{0, true, 1},   {0, false, 1},   {1, true, 2},     {2, false, 1},
                          {3, true, 4},   {7, true, 8},    {15, true, 16},   {31, true, 32},
                          {63, true, 60}, {123, true, 60}, {150, false, 33}, {183, true, 60}};
    for (const Step& step : steps) {
        SCOPED_TRACE("minute " + std::to_string(step.minute));
        // Something new behind it every time.
        const std::string uid =
            "behind-" + std::to_string(step.minute) + (step.offered ? "-offered" : "-waiting");
        store_->add(appointment(uid, "Behind", at(2024, 3, 8, 9), at(2024, 3, 8, 10)));
        const std::size_t triesBefore = failing.tries;
        const SyncReport report =
            syncAtOnce(*store_, failing, calendarUrl, minutesAfterNow(step.minute));
        EXPECT_EQ(failing.tries - triesBefore, step.offered ? 1u : 0u);
        EXPECT_EQ(report.sent, 1u);
        ASSERT_EQ(report.refused.size(), 1u);
        EXPECT_EQ(report.refused[0].status,
                  "500 Internal Server Error: Server got itself in trouble");
        EXPECT_EQ(report.retryIn, std::chrono::minutes(step.retryIn));
        if (step.minute == 150)
            reopen();
    }
    EXPECT_TRUE(store_->syncState("lunar")->dirty);

    // Changed by the user: offered at once, and waits a minute again if it still fails.
    Appointment changed = lunarSeries();
    changed.subject = "Mid-Autumn festival";
    store_->change(changed);
    std::size_t triesBefore = failing.tries;
    EXPECT_EQ(syncAtOnce(*store_, failing, calendarUrl, minutesAfterNow(184)).retryIn,
              std::chrono::minutes(1));
    EXPECT_EQ(failing.tries, triesBefore + 1);

    // A clock set back by more than the longest wait does not hold it for hours.
    triesBefore = failing.tries;
    syncAtOnce(*store_, failing, calendarUrl, minutesAfterNow(60));
    EXPECT_EQ(failing.tries, triesBefore + 1);

    // Taken at last: nothing waits any more.
    failing.marker = "no such text";
    const SyncReport taken = syncAtOnce(*store_, failing, calendarUrl, minutesAfterNow(300));
    EXPECT_EQ(taken.sent, 1u);
    EXPECT_TRUE(taken.refused.empty());
    EXPECT_EQ(taken.retryIn, std::nullopt);
    EXPECT_TRUE(nothingQueued(*store_));
    EXPECT_EQ(onServer(failing.server), here());
}

// A deletion the server fails on waits like a write, named by the resource it is for; the
// server's version stays meanwhile, and the rest goes out.
TEST_P(CalendarSyncRefusals, ADeletionTheServerFailsOnWaitsAndTheRestGoOut) {
    FailingOne failing;
    failing.server.offersSyncCollection = GetParam();
    failing.server.putElsewhere("remote.ics", icsOf(remote));
    store_->add(local);
    syncAtOnce(*store_, failing, calendarUrl, now);
    store_->remove("remote");
    Appointment ours = local;
    ours.subject = "Ours, changed";
    store_->change(ours);

    failing.marker = "remote.ics";
    const SyncReport report = syncAtOnce(*store_, failing, calendarUrl, now);
    const RefusedAppointment told{"", "remote.ics",
                                  "500 Internal Server Error: Server got itself in trouble", true};
    EXPECT_EQ(report.refused, std::vector{told});
    EXPECT_EQ(report.sent, 1u);
    EXPECT_EQ(report.removedThere, 0u);
    EXPECT_EQ(report.retryIn, std::chrono::minutes(1));
    EXPECT_EQ(store_->tombstones().size(), 1u);
    EXPECT_EQ(onServer(failing.server), sortedByUid({ours, remote}));

    failing.marker = "no such text";
    const SyncReport later = syncAtOnce(*store_, failing, calendarUrl, minutesAfterNow(1));
    EXPECT_EQ(later.removedThere, 1u);
    EXPECT_TRUE(later.refused.empty());
    EXPECT_EQ(here(), std::vector{ours});
    EXPECT_EQ(onServer(failing.server), here());
    EXPECT_TRUE(nothingQueued(*store_));
}

// The server cannot be reached after it failed on one: the sync ends there, and what was
// not sent goes out at the next.
TEST_P(CalendarSyncRefusals, AnUnreachableServerAfterAFailedWriteStillEndsTheSyncLosingNothing) {
    FailingOne failing;
    failing.server.offersSyncCollection = GetParam();
    store_->add(lunarSeries());
    store_->add(local);
    failing.server.beforeAnswer = [&](const HttpRequest& request) {
        if (request.method == "PUT")
            throw TransportError(TransportError::Kind::Unreachable, "Connection refused");
    };
    EXPECT_THROW(syncAtOnce(*store_, failing, calendarUrl, now), TransportError);
    EXPECT_EQ(failing.tries, 1u);
    EXPECT_TRUE(store_->syncState("local")->dirty);

    failing.server.beforeAnswer = nullptr;
    const SyncReport report = syncAtOnce(*store_, failing, calendarUrl, now);
    EXPECT_EQ(report.sent, 1u);
    EXPECT_EQ(report.refused.size(), 1u);
    EXPECT_EQ(failing.tries, 1u);
    EXPECT_EQ(onServer(failing.server), std::vector{local});
}

// Every behaviour holds whether the server offers sync-collection or only calendar-query.
INSTANTIATE_TEST_SUITE_P(Servers, CalendarSyncRefusals, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "WithSyncCollection" : "WithCalendarQueryOnly");
});

} // namespace
} // namespace kelvaro
