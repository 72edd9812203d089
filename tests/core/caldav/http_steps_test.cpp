// SPDX-License-Identifier: GPL-3.0-or-later
// The sync as steps answered later, as the network answers: one request out at a time, each
// answer going on from where the sync stopped, and a sync dropped half-way losing nothing.
#include "calendar_sync_test_support.h"

#include <deque>
#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using namespace synctest;

// Keeps each request until the test answers it from the fake server.
struct AnsweredLater final : HttpTransport {
    struct Out {
        HttpRequest request;
        Answered answered;
    };
    explicit AnsweredLater(FakeCalDavServer& server) : server(server) {}
    void send(const HttpRequest& request, Answered answered) override {
        out.push_back(Out{request, std::move(answered)});
    }
    // Answers the oldest request still out.
    void answerOne() {
        Out next = std::move(out.front());
        out.pop_front();
        std::optional<HttpAnswer> answer;
        try {
            answer.emplace(server.respond(next.request));
        } catch (const TransportError& e) {
            answer.emplace(e);
        }
        next.answered(std::move(*answer));
    }
    FakeCalDavServer& server;
    std::deque<Out> out;
};

class HttpStepsTest : public ::testing::Test {
protected:
    HttpStepsTest() {
        store_.load();
        server_.putElsewhere("remote.ics", icsOf(remote));
        store_.add(local);
    }
    TempFolder folder_;
    FakeCalDavServer server_;
    AppointmentStore store_{folder_ / "sched.db"};
};

TEST_F(HttpStepsTest, TheSyncWaitsForEachAnswerWithOneRequestOutAndGoesOnWithIt) {
    AnsweredLater transport(server_);
    HttpSteps<SyncReport> steps = syncCalendar(store_, calendarUrl, now);
    bool finished = false;
    StepDriver driver(steps, transport, [&finished] { finished = true; });
    driver.start();
    std::size_t answered = 0;
    while (!finished) {
        ASSERT_EQ(transport.out.size(), 1u) << "after " << answered << " answers";
        ASSERT_EQ(server_.requests().size(), answered);
        transport.answerOne();
        ++answered;
    }
    EXPECT_TRUE(transport.out.empty());
    const SyncReport report = steps.take();
    EXPECT_EQ(report.received, 1u);
    EXPECT_EQ(report.sent, 1u);
    EXPECT_EQ(sortedByUid(store_.appointments()), sortedByUid({local, remote}));
    EXPECT_TRUE(nothingQueued(store_));
}

TEST_F(HttpStepsTest, AFailureEndsTheStepsWithTheTransportsError) {
    server_.unreachableFrom = 0;
    EXPECT_THROW(syncAtOnce(store_, server_, calendarUrl, now), TransportError);
    EXPECT_TRUE(store_.syncState("local")->dirty);
}

// The window closed, or the sync set up anew, while a request was out: the sync is dropped
// there, its answer comes to nothing, and the next sync ends where an unbroken one would.
TEST_F(HttpStepsTest, ASyncDroppedWhileARequestIsOutLosesNothing) {
    for (std::size_t cut = 0;; ++cut) {
        SCOPED_TRACE("dropped at request " + std::to_string(cut));
        TempFolder folder;
        FakeCalDavServer server;
        server.putElsewhere("remote.ics", icsOf(remote));
        AppointmentStore store(folder / "sched.db");
        store.load();
        store.add(local);
        syncAtOnce(store, server, calendarUrl, now);
        Appointment ours = local;
        ours.subject = "Changed offline";
        store.change(ours);
        store.remove("remote");

        AnsweredLater transport(server);
        bool finished = false;
        {
            HttpSteps<SyncReport> steps = syncCalendar(store, calendarUrl, now);
            StepDriver driver(steps, transport, [&finished] { finished = true; });
            driver.start();
            for (std::size_t i = 0; i < cut && !finished; ++i)
                transport.answerOne();
        }
        if (!finished) {
            ASSERT_EQ(transport.out.size(), 1u);
            transport.answerOne(); // to no one
        }
        syncAtOnce(store, server, calendarUrl, now);
        EXPECT_EQ(sortedByUid(store.appointments()), std::vector{ours});
        EXPECT_EQ(onServer(server), std::vector{ours});
        EXPECT_TRUE(nothingQueued(store));
        if (finished)
            break;
        ASSERT_LT(cut, 20u) << "the sync never ends";
    }
}

} // namespace
} // namespace kelvaro
