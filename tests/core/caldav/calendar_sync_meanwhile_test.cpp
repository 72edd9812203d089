// SPDX-License-Identifier: GPL-3.0-or-later
// The sync against what happens while it runs: writes elsewhere, the user's edits, a lost
// connection, a server that points elsewhere or holds what cannot be read.
#include "calendar_sync_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using namespace synctest;
using testing::shown;

class CalendarSyncMeanwhile : public CalendarSyncFixture {};

TEST_P(CalendarSyncMeanwhile, APreconditionFailedOnAWriteKeepsBothVersions) {
    syncedPair();
    Appointment theirs = local;
    theirs.subject = "Written meanwhile";
    bool raced = false;
    // Another device writes between our listing and our PUT: only the ETag can tell.
    server_.beforeAnswer = [&](const HttpRequest& request) {
        if (request.method == "PUT" && !raced) {
            raced = true;
            server_.putElsewhere("local.ics", icsOf(theirs));
        }
    };
    Appointment ours = local;
    ours.subject = "Ours, changed";
    store_->change(ours);

    const SyncReport report = sync();
    EXPECT_TRUE(raced);
    EXPECT_EQ(report.conflicts, 1u);
    EXPECT_EQ(shown(*store_->find("local")), theirs);
    EXPECT_EQ(store_->appointments().size(), 3u);
    EXPECT_EQ(onServer(server_), here());
    EXPECT_TRUE(nothingQueued(*store_));
}

// The sync waits for the server with the window still answering, so the user may change or
// delete an appointment while it is on its way out; neither is lost nor undone.
TEST_P(CalendarSyncMeanwhile, WhatTheUserDoesWhileAWriteIsOutStaysQueued) {
    syncedPair();
    Appointment sentFirst = local;
    sentFirst.subject = "Ours, changed";
    store_->change(sentFirst);
    const Appointment doomed =
        appointment("doomed", "Deleted at once", at(2024, 3, 8, 9), at(2024, 3, 8, 10));
    store_->add(doomed);
    Appointment typedMeanwhile = sentFirst;
    typedMeanwhile.subject = "Ours, typed while it went out";
    server_.beforeAnswer = [&](const HttpRequest& request) {
        if (request.method != "PUT")
            return;
        if (request.url.find("doomed") != std::string::npos)
            store_->remove("doomed");
        else if (store_->find("local")->subject == sentFirst.subject)
            store_->change(typedMeanwhile);
    };
    sync();
    server_.beforeAnswer = nullptr;
    EXPECT_EQ(shown(*store_->find("local")), typedMeanwhile);
    EXPECT_TRUE(store_->syncState("local")->dirty);
    EXPECT_EQ(store_->tombstones().size(), 1u);

    sync();
    EXPECT_EQ(here(), sortedByUid({typedMeanwhile, remote}));
    EXPECT_EQ(onServer(server_), here());
    EXPECT_TRUE(nothingQueued(*store_));
}

TEST_P(CalendarSyncMeanwhile, APreconditionFailedOnADeletionBringsTheChangeBack) {
    syncedPair();
    Appointment theirs = remote;
    theirs.subject = "Changed meanwhile";
    server_.beforeAnswer = [&](const HttpRequest& request) {
        if (request.method == "DELETE")
            server_.putElsewhere("remote.ics", icsOf(theirs));
    };
    store_->remove("remote");
    EXPECT_EQ(sync().conflicts, 1u);
    EXPECT_EQ(here(), sortedByUid({local, theirs}));
    EXPECT_EQ(onServer(server_), here());
    EXPECT_TRUE(nothingQueued(*store_));
}

// Wherever the connection breaks, and even when the program is restarted before the next
// sync, that next sync ends where an unbroken one would have.
TEST_P(CalendarSyncMeanwhile, AnUnreachableServerAtAnyStepLosesNothingAndTheQueueGoesOutLater) {
    for (std::size_t cut = 0;; ++cut) {
        SCOPED_TRACE("connection lost at request " + std::to_string(cut));
        TempFolder folder;
        FakeCalDavServer server;
        server.offersSyncCollection = GetParam();
        server.putElsewhere("remote.ics", icsOf(remote));
        auto store = std::make_unique<AppointmentStore>(folder / "sched.db");
        store->load();
        store->add(local);
        syncAtOnce(*store, server, calendarUrl, now);

        Appointment ours = local;
        ours.subject = "Changed offline";
        store->change(ours);
        store->remove("remote");
        const Appointment added =
            appointment("added", "Added offline", at(2024, 3, 6, 8), at(2024, 3, 6, 9));
        store->add(added);
        Appointment theirs =
            appointment("new-there", "New there", at(2024, 3, 7, 8), at(2024, 3, 7, 9));
        server.putElsewhere("new-there.ics", icsOf(theirs));

        server.unreachableFrom = server.requests().size() + cut;
        bool finished = false;
        try {
            syncAtOnce(*store, server, calendarUrl, now);
            finished = true;
        } catch (const TransportError& e) {
            EXPECT_EQ(e.kind(), TransportError::Kind::Unreachable);
        }
        store = std::make_unique<AppointmentStore>(folder / "sched.db");
        store->load();
        server.unreachableFrom.reset();
        syncAtOnce(*store, server, calendarUrl, now);

        const std::vector<Appointment> expected = sortedByUid({ours, added, theirs});
        EXPECT_EQ(sortedByUid(store->appointments()), expected);
        EXPECT_EQ(onServer(server), expected);
        EXPECT_TRUE(nothingQueued(*store));
        if (finished)
            break;
        ASSERT_LT(cut, 20u) << "the sync never ends";
    }
}

TEST_P(CalendarSyncMeanwhile, HrefsToAnotherServerAreNeitherFollowedNorStored) {
    struct Tampering final : InstantTransport {
        FakeCalDavServer& server;
        explicit Tampering(FakeCalDavServer& s) : server(s) {}
        HttpResponse respond(const HttpRequest& request) override {
            EXPECT_EQ(request.url.rfind("https://dav.example/", 0), 0u) << request.url;
            HttpResponse response = server.respond(request);
            if (request.method == "REPORT" && request.body.find("multiget") == std::string::npos) {
                const std::string injected =
                    "<response><href>https://evil.example/home/cal/x.ics</href><propstat><prop>"
                    "<getetag>\"x\"</getetag></prop><status>HTTP/1.1 200 OK</status></propstat>"
                    "</response>";
                response.body.insert(response.body.rfind("</multistatus>"), injected);
            }
            return response;
        }
    } tampering(server_);
    server_.putElsewhere("remote.ics", icsOf(remote));
    const SyncReport report = syncAtOnce(*store_, tampering, calendarUrl, now);
    EXPECT_EQ(report.received, 1u);
    EXPECT_EQ(here(), std::vector{remote});
    EXPECT_EQ(store_->uidAt("https://evil.example/home/cal/x.ics"), "");
}

// An event this program cannot read is named when it is first met, and not again at every
// sync while it stays as it is, even after a restart or a full listing; ours of the same
// name goes out under another, so the server's is never written over or deleted.
TEST_P(CalendarSyncMeanwhile, AnUnreadableEventIsNamedOnceWhileUnchangedAndLeftAloneOnTheServer) {
    const std::string broken = "BEGIN:VCALENDAR\r\nthis is not iCalendar";
    const std::string brokenHref = std::string(calendarUrl) + "broken.ics";
    server_.putElsewhere("broken.ics", broken);
    server_.putElsewhere("remote.ics", icsOf(remote));
    store_->add(appointment("broken", "Named alike", at(2024, 3, 6, 9), at(2024, 3, 6, 10)));

    EXPECT_EQ(sync().unreadable, std::vector{brokenHref});
    const std::size_t fetched = server_.count("REPORT", "broken.ics");
    // A full listing, as after a lost token or from a server without sync-collection, and
    // a restart in between.
    reopen();
    store_->setSyncValue("sync-token", "");
    EXPECT_EQ(sync(), SyncReport{});
    EXPECT_EQ(server_.count("REPORT", "broken.ics"), fetched);

    server_.putElsewhere("broken.ics", broken + "\r\nstill not");
    EXPECT_EQ(sync().unreadable, std::vector{brokenHref});
    store_->setSyncValue("sync-token", "");
    EXPECT_TRUE(sync().unreadable.empty());

    EXPECT_EQ(server_.bodies().at("broken.ics"), broken + "\r\nstill not");
    EXPECT_EQ(server_.count("DELETE"), 0u);
    const std::vector<Appointment> kept = here();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(store_->find("broken"), nullptr);
    EXPECT_TRUE(std::any_of(kept.begin(), kept.end(), [](const Appointment& a) {
        return a.subject == "Named alike (conflict)";
    }));
    EXPECT_EQ(server_.bodies().size(), 3u); // the copy went out beside the two
    EXPECT_TRUE(nothingQueued(*store_));

    // Mended on the server, it is read like any other.
    Appointment mended = appointment("mended", "Mended", at(2024, 3, 9, 9), at(2024, 3, 9, 10));
    server_.putElsewhere("broken.ics", icsOf(mended));
    const SyncReport report = sync();
    EXPECT_TRUE(report.unreadable.empty());
    EXPECT_EQ(report.received, 1u);
    EXPECT_NE(store_->find("mended"), nullptr);
}

// Every behaviour holds whether the server offers sync-collection or only calendar-query.
INSTANTIATE_TEST_SUITE_P(Servers, CalendarSyncMeanwhile, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "WithSyncCollection" : "WithCalendarQueryOnly");
});

} // namespace
} // namespace kelvaro
