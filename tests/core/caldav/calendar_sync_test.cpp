// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/error.h"
#include "core/caldav/caldav_client.h"
#include "core/caldav/calendar_sync.h"
#include "core/schedule/icalendar.h"
#include "fake_caldav_server.h"
#include "schedule/schedule_test_support.h"
#include "support/temp_folder.h"

#include <algorithm>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>

namespace kelvaro {
namespace {

using testing::appointment;
using testing::at;
using testing::FakeCalDavServer;
using ::testing::HasSubstr;
using testing::shown;
using testing::sortedByUid;
using testing::TempFolder;

constexpr const char* calendarUrl = "https://dav.example/home/cal/";
const LocalDateTime now{2024, 3, 1, 8, 0, 0};

std::string icsOf(const Appointment& a) {
    return formatICalendar({a}, now);
}

// Every event on the server, as this program reads them.
std::vector<Appointment> onServer(const FakeCalDavServer& server) {
    std::vector<Appointment> all;
    for (const auto& [name, body] : server.bodies())
        for (Appointment& a : parseICalendar(body))
            all.push_back(std::move(a));
    return sortedByUid(all);
}

bool nothingQueued(const AppointmentStore& store) {
    return store.tombstones().empty() &&
           std::none_of(store.appointments().begin(), store.appointments().end(),
                        [&](const Appointment& a) { return store.syncState(a.uid)->dirty; });
}

const Appointment remote = appointment("remote", "Theirs", at(2024, 3, 4, 9), at(2024, 3, 4, 10));
const Appointment local = appointment("local", "Ours", at(2024, 3, 5, 14), at(2024, 3, 5, 15));

// Every behaviour holds whether the server offers sync-collection or only calendar-query.
class CalendarSync : public ::testing::TestWithParam<bool> {
protected:
    CalendarSync() {
        server_.offersSyncCollection = GetParam();
        reopen();
    }
    void reopen() {
        store_.reset();
        store_ = std::make_unique<AppointmentStore>(folder_ / "sched.db");
        store_->load();
    }
    SyncReport sync() { return syncCalendar(*store_, server_, calendarUrl, now); }
    // Both sides hold `local` and `remote`, nothing queued.
    void syncedPair() {
        server_.putElsewhere("remote.ics", icsOf(remote));
        store_->add(local);
        sync();
        ASSERT_TRUE(nothingQueued(*store_));
    }
    std::vector<Appointment> here() const { return sortedByUid(store_->appointments()); }

    TempFolder folder_;
    FakeCalDavServer server_;
    std::unique_ptr<AppointmentStore> store_;
};

TEST_P(CalendarSync, FirstSyncBringsTheirsHereAndOursThereThenHasNothingToDo) {
    server_.putElsewhere("remote.ics", icsOf(remote));
    store_->add(local);

    SyncReport first = sync();
    EXPECT_EQ(first.received, 1u);
    EXPECT_EQ(first.sent, 1u);
    const std::vector<Appointment> both = sortedByUid({local, remote});
    EXPECT_EQ(here(), both);
    EXPECT_EQ(onServer(server_), both);
    EXPECT_TRUE(nothingQueued(*store_));

    const std::size_t requests = server_.requests().size();
    EXPECT_EQ(sync(), SyncReport{});
    EXPECT_EQ(server_.count("PUT"), 1u);
    EXPECT_EQ(server_.count("REPORT", "calendar-multiget"), 1u);
    EXPECT_GT(server_.requests().size(), requests);
    // Only the listing the collection offers is used.
    EXPECT_EQ(server_.count("REPORT", "sync-collection") > 0, GetParam());
    EXPECT_EQ(server_.count("REPORT", "calendar-query") > 0, !GetParam());
    // A new resource is only ever created, never written over.
    for (const HttpRequest& request : server_.requests()) {
        if (request.method == "PUT") {
            EXPECT_THAT(request.headers, ::testing::Contains(std::pair<std::string, std::string>(
                                             "If-None-Match", "*")));
        }
    }
}

TEST_P(CalendarSync, AChangeOnBothSidesKeepsTheirsAsItIsAndOursAsAConflictCopy) {
    syncedPair();
    Appointment theirs = local;
    theirs.subject = "Moved by the other device";
    theirs.start = at(2024, 3, 5, 16);
    theirs.end = at(2024, 3, 5, 17);
    server_.putElsewhere("local.ics", icsOf(theirs));
    Appointment ours = local;
    ours.location = "Room 2";
    store_->change(ours);

    EXPECT_EQ(sync().conflicts, 1u);
    EXPECT_EQ(shown(*store_->find("local")), theirs);
    ASSERT_EQ(store_->appointments().size(), 3u);
    const auto copy =
        std::find_if(store_->appointments().begin(), store_->appointments().end(),
                     [](const Appointment& a) { return a.subject == "Ours (conflict)"; });
    ASSERT_NE(copy, store_->appointments().end());
    Appointment expectedCopy = ours;
    expectedCopy.uid = copy->uid;
    expectedCopy.subject = "Ours (conflict)";
    EXPECT_EQ(shown(*copy), expectedCopy);
    EXPECT_EQ(onServer(server_), here());
    EXPECT_TRUE(nothingQueued(*store_));
}

TEST_P(CalendarSync, TheSameChangeOnBothSidesIsNoConflict) {
    syncedPair();
    Appointment changed = local;
    changed.subject = "Agreed on both devices";
    server_.putElsewhere("local.ics", icsOf(changed));
    store_->change(changed);
    EXPECT_EQ(sync().conflicts, 0u);
    EXPECT_EQ(here(), sortedByUid({changed, remote}));
    EXPECT_EQ(onServer(server_), here());
}

// A server that lost our sync token lists everything again; when it cuts that listing
// off, what it did not name may still be there and must not be deleted here.
TEST_P(CalendarSync, AListingCutOffByTheServerDeletesNothing) {
    syncedPair();
    store_->setSyncValue("sync-token", "tok-999");
    server_.listAtMost = 1;
    const SyncReport report = sync();
    EXPECT_EQ(report.removedHere, 0u);
    EXPECT_EQ(here(), sortedByUid({local, remote}));
    EXPECT_EQ(onServer(server_), here());
}

// A server may tell only the difference between the token's state and now; what we wrote
// after the token and another device deleted since is still deleted here.
TEST_P(CalendarSync, ADeletionThereOfWhatWeWroteIsSeenWhenTheServerTellsOnlyTheDifference) {
    server_.tellsOnlyTheDifference = true;
    store_->add(local);
    EXPECT_EQ(sync().sent, 1u);
    server_.deleteElsewhere("local.ics");
    EXPECT_EQ(sync().removedHere, 1u);
    EXPECT_TRUE(here().empty());
    EXPECT_TRUE(nothingQueued(*store_));
}

TEST_P(CalendarSync, ADeletionHereIsSentWithItsEtagAndADeletionThereIsMadeHere) {
    syncedPair();
    const std::string etag = store_->syncState("local")->etag;
    store_->remove("local");
    server_.deleteElsewhere("remote.ics");

    const SyncReport report = sync();
    EXPECT_EQ(report.removedThere, 1u);
    EXPECT_EQ(report.removedHere, 1u);
    EXPECT_TRUE(here().empty());
    EXPECT_TRUE(server_.bodies().empty());
    EXPECT_TRUE(nothingQueued(*store_));
    const auto deletion = std::find_if(server_.requests().begin(), server_.requests().end(),
                                       [](const HttpRequest& r) { return r.method == "DELETE"; });
    ASSERT_NE(deletion, server_.requests().end());
    EXPECT_EQ(deletion->url, std::string(calendarUrl) + "local.ics");
    EXPECT_THAT(deletion->headers,
                ::testing::Contains(std::pair<std::string, std::string>("If-Match", etag)));
}

TEST_P(CalendarSync, AChangeAgainstADeletionKeepsTheChangeOnBothSides) {
    syncedPair();
    Appointment theirs = remote;
    theirs.subject = "Theirs, changed";
    server_.putElsewhere("remote.ics", icsOf(theirs));
    store_->remove("remote");
    Appointment ours = local;
    ours.subject = "Ours, changed";
    store_->change(ours);
    server_.deleteElsewhere("local.ics");

    const SyncReport report = sync();
    EXPECT_EQ(report.conflicts, 2u);
    EXPECT_EQ(here(), sortedByUid({ours, theirs}));
    EXPECT_EQ(onServer(server_), here());
    EXPECT_TRUE(nothingQueued(*store_));
}

TEST_P(CalendarSync, ARecurringSeriesWithExceptionsGoesToAnotherDeviceUnchanged) {
    Appointment series = testing::standupSeries();
    series.movedOccurrences[0].fields.subject = "Standup on Tuesday";
    Appointment lunar = appointment("lunar", "Mid-autumn", at(2024, 9, 17), at(2024, 9, 18),
                                    "RSCALE=CHINESE;FREQ=YEARLY;BYMONTHDAY=15;BYMONTH=8");
    lunar.allDay = true;
    store_->add(series);
    store_->add(lunar);
    sync();

    TempFolder otherFolder;
    AppointmentStore other(otherFolder / "sched.db");
    other.load();
    const SyncReport report = syncCalendar(other, server_, calendarUrl, now);
    EXPECT_EQ(report.received, 2u);
    EXPECT_EQ(sortedByUid(other.appointments()), sortedByUid({series, lunar}));
}

TEST_P(CalendarSync, AnotherProgramsSeriesWithAnOverrideAndAnAlarmIsReadWhole) {
    server_.putElsewhere("other.ics",
                         "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//x//y//EN\r\n"
                         "BEGIN:VEVENT\r\nUID:other-series\r\nDTSTAMP:20240101T000000Z\r\n"
                         "DTSTART:20240401T100000\r\nDTEND:20240401T110000\r\n"
                         "SUMMARY:Course\r\nRRULE:FREQ=DAILY;COUNT=5\r\n"
                         "EXDATE:20240402T100000\r\n"
                         "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:x\r\n"
                         "TRIGGER:-PT20M\r\nEND:VALARM\r\nEND:VEVENT\r\n"
                         "BEGIN:VEVENT\r\nUID:other-series\r\nDTSTAMP:20240101T000000Z\r\n"
                         "RECURRENCE-ID:20240404T100000\r\n"
                         "DTSTART:20240404T150000\r\nDTEND:20240404T160000\r\n"
                         "SUMMARY:Course, afternoon\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    EXPECT_EQ(sync().received, 1u);
    const Appointment* series = store_->find("other-series");
    ASSERT_NE(series, nullptr);
    EXPECT_EQ(series->rule, "FREQ=DAILY;COUNT=5");
    EXPECT_TRUE(series->reminder);
    EXPECT_EQ(series->reminderMinutes, 20);
    EXPECT_EQ(series->deletedOccurrences, std::vector{at(2024, 4, 2, 10)});
    ASSERT_EQ(series->movedOccurrences.size(), 1u);
    EXPECT_EQ(series->movedOccurrences[0].originalStart, at(2024, 4, 4, 10));
    EXPECT_EQ(series->movedOccurrences[0].fields.subject, "Course, afternoon");
    // Not sent back: it did not change here.
    EXPECT_EQ(server_.count("PUT"), 0u);
}

TEST_P(CalendarSync, APreconditionFailedOnAWriteKeepsBothVersions) {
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
TEST_P(CalendarSync, WhatTheUserDoesWhileAWriteIsOutStaysQueued) {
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

TEST_P(CalendarSync, APreconditionFailedOnADeletionBringsTheChangeBack) {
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
TEST_P(CalendarSync, AnUnreachableServerAtAnyStepLosesNothingAndTheQueueGoesOutLater) {
    for (std::size_t cut = 0;; ++cut) {
        SCOPED_TRACE("connection lost at request " + std::to_string(cut));
        TempFolder folder;
        FakeCalDavServer server;
        server.offersSyncCollection = GetParam();
        server.putElsewhere("remote.ics", icsOf(remote));
        auto store = std::make_unique<AppointmentStore>(folder / "sched.db");
        store->load();
        store->add(local);
        syncCalendar(*store, server, calendarUrl, now);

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
            syncCalendar(*store, server, calendarUrl, now);
            finished = true;
        } catch (const TransportError& e) {
            EXPECT_EQ(e.kind(), TransportError::Kind::Unreachable);
        }
        store = std::make_unique<AppointmentStore>(folder / "sched.db");
        store->load();
        server.unreachableFrom.reset();
        syncCalendar(*store, server, calendarUrl, now);

        const std::vector<Appointment> expected = sortedByUid({ours, added, theirs});
        EXPECT_EQ(sortedByUid(store->appointments()), expected);
        EXPECT_EQ(onServer(server), expected);
        EXPECT_TRUE(nothingQueued(*store));
        if (finished)
            break;
        ASSERT_LT(cut, 20u) << "the sync never ends";
    }
}

TEST_P(CalendarSync, HrefsToAnotherServerAreNeitherFollowedNorStored) {
    struct Tampering final : HttpTransport {
        FakeCalDavServer& server;
        explicit Tampering(FakeCalDavServer& s) : server(s) {}
        HttpResponse send(const HttpRequest& request) override {
            EXPECT_EQ(request.url.rfind("https://dav.example/", 0), 0u) << request.url;
            HttpResponse response = server.send(request);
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
    const SyncReport report = syncCalendar(*store_, tampering, calendarUrl, now);
    EXPECT_EQ(report.received, 1u);
    EXPECT_EQ(here(), std::vector{remote});
    EXPECT_EQ(store_->uidAt("https://evil.example/home/cal/x.ics"), "");
}

// An event this program cannot read is named when it is first met, and not again at every
// sync while it stays as it is, even after a restart or a full listing; ours of the same
// name goes out under another, so the server's is never written over or deleted.
TEST_P(CalendarSync, AnUnreadableEventIsNamedOnceWhileUnchangedAndLeftAloneOnTheServer) {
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

// The server's answer to one write, for the one appointment it concerns.
struct Answer {
    int status;
    std::string contentType;
    std::string body;
};

// Answers writes whose body holds `marker` (or, for DELETE, whose URL does) as told; the
// rest goes to the fake server.
struct FailingOne final : HttpTransport {
    FakeCalDavServer server;
    std::string marker = "RSCALE";
    Answer answer{500, "text/plain; charset=utf-8",
                  "500 Internal Server Error\n\nServer got "
                  "itself in trouble"};
    std::size_t tries = 0;
    HttpResponse send(const HttpRequest& request) override {
        const bool hit =
            (request.method == "PUT" && request.body.find(marker) != std::string::npos) ||
            (request.method == "DELETE" && request.url.find(marker) != std::string::npos);
        if (!hit)
            return server.send(request);
        ++tries;
        HttpResponse response{answer.status, {}, answer.body};
        if (!answer.contentType.empty())
            response.headers.emplace_back("Content-Type", answer.contentType);
        return response;
    }
};

Appointment lunarSeries() {
    Appointment lunar = appointment("lunar", "Mid-Autumn", at(2024, 9, 17, 0), at(2024, 9, 18, 0),
                                    "RSCALE=CHINESE;FREQ=YEARLY;BYMONTHDAY=15;BYMONTH=8");
    lunar.allDay = true;
    return lunar;
}

// A server that will not store one appointment (many do not know lunar recurrence rules)
// or fails on it refuses that one; the others still go, and it stays here, queued, told
// with the server's reason at each sync. A refusal of the user or of the whole collection
// still ends the sync.
TEST_P(CalendarSync, AnAppointmentTheServerRefusesOrFailsOnIsToldAndTheRestGoOut) {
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
            EXPECT_THROW(syncCalendar(store, failing, calendarUrl, now), Error);
            EXPECT_TRUE(store.syncState("lunar")->dirty);
            continue;
        }
        // The second sync comes before the wait is over: it is told again, not sent.
        for (int round = 0; round < 2; ++round) {
            const SyncReport report = syncCalendar(store, failing, calendarUrl, now);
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

LocalDateTime minutesAfterNow(int minutes) {
    const int total = now.hour * 60 + now.minute + minutes;
    return LocalDateTime{now.year, now.month, now.day, total / 60, total % 60, 0};
}

// The failing one is offered again after 1, 2, 4 ... minutes, never more than an hour apart,
// even over a restart; meanwhile what changes behind it still goes out. The user's change of
// it, or a clock set back, has it offered at once.
TEST_P(CalendarSync, AFailingAppointmentIsOfferedAgainAfterEverLongerWaits) {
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
            syncCalendar(*store_, failing, calendarUrl, minutesAfterNow(step.minute));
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
    EXPECT_EQ(syncCalendar(*store_, failing, calendarUrl, minutesAfterNow(184)).retryIn,
              std::chrono::minutes(1));
    EXPECT_EQ(failing.tries, triesBefore + 1);

    // A clock set back by more than the longest wait does not hold it for hours.
    triesBefore = failing.tries;
    syncCalendar(*store_, failing, calendarUrl, minutesAfterNow(60));
    EXPECT_EQ(failing.tries, triesBefore + 1);

    // Taken at last: nothing waits any more.
    failing.marker = "no such text";
    const SyncReport taken = syncCalendar(*store_, failing, calendarUrl, minutesAfterNow(300));
    EXPECT_EQ(taken.sent, 1u);
    EXPECT_TRUE(taken.refused.empty());
    EXPECT_EQ(taken.retryIn, std::nullopt);
    EXPECT_TRUE(nothingQueued(*store_));
    EXPECT_EQ(onServer(failing.server), here());
}

// A deletion the server fails on waits like a write, named by the resource it is for; the
// server's version stays meanwhile, and the rest goes out.
TEST_P(CalendarSync, ADeletionTheServerFailsOnWaitsAndTheRestGoOut) {
    FailingOne failing;
    failing.server.offersSyncCollection = GetParam();
    failing.server.putElsewhere("remote.ics", icsOf(remote));
    store_->add(local);
    syncCalendar(*store_, failing, calendarUrl, now);
    store_->remove("remote");
    Appointment ours = local;
    ours.subject = "Ours, changed";
    store_->change(ours);

    failing.marker = "remote.ics";
    const SyncReport report = syncCalendar(*store_, failing, calendarUrl, now);
    const RefusedAppointment told{"", "remote.ics",
                                  "500 Internal Server Error: Server got itself in trouble", true};
    EXPECT_EQ(report.refused, std::vector{told});
    EXPECT_EQ(report.sent, 1u);
    EXPECT_EQ(report.removedThere, 0u);
    EXPECT_EQ(report.retryIn, std::chrono::minutes(1));
    EXPECT_EQ(store_->tombstones().size(), 1u);
    EXPECT_EQ(onServer(failing.server), sortedByUid({ours, remote}));

    failing.marker = "no such text";
    const SyncReport later = syncCalendar(*store_, failing, calendarUrl, minutesAfterNow(1));
    EXPECT_EQ(later.removedThere, 1u);
    EXPECT_TRUE(later.refused.empty());
    EXPECT_EQ(here(), std::vector{ours});
    EXPECT_EQ(onServer(failing.server), here());
    EXPECT_TRUE(nothingQueued(*store_));
}

// The server cannot be reached after it failed on one: the sync ends there, and what was
// not sent goes out at the next.
TEST_P(CalendarSync, AnUnreachableServerAfterAFailedWriteStillEndsTheSyncLosingNothing) {
    FailingOne failing;
    failing.server.offersSyncCollection = GetParam();
    store_->add(lunarSeries());
    store_->add(local);
    failing.server.beforeAnswer = [&](const HttpRequest& request) {
        if (request.method == "PUT")
            throw TransportError(TransportError::Kind::Unreachable, "Connection refused");
    };
    EXPECT_THROW(syncCalendar(*store_, failing, calendarUrl, now), TransportError);
    EXPECT_EQ(failing.tries, 1u);
    EXPECT_TRUE(store_->syncState("local")->dirty);

    failing.server.beforeAnswer = nullptr;
    const SyncReport report = syncCalendar(*store_, failing, calendarUrl, now);
    EXPECT_EQ(report.sent, 1u);
    EXPECT_EQ(report.refused.size(), 1u);
    EXPECT_EQ(failing.tries, 1u);
    EXPECT_EQ(onServer(failing.server), std::vector{local});
}

INSTANTIATE_TEST_SUITE_P(Servers, CalendarSync, ::testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "WithSyncCollection" : "WithCalendarQueryOnly");
});

struct Discovery {
    const char* name;
    const char* url;
    std::function<void(FakeCalDavServer&)> prepare;
    const char* error; // null: the calendar is found
};

class Discovering : public ::testing::TestWithParam<Discovery> {};

TEST_P(Discovering, FindsTheCalendarOfEventsOrSaysPlainlyWhyNot) {
    FakeCalDavServer server;
    if (GetParam().prepare)
        GetParam().prepare(server);
    try {
        const CalendarCollection found = CalDavClient::discover(server, GetParam().url);
        ASSERT_EQ(GetParam().error, nullptr) << "found " << found.url.text();
        EXPECT_EQ(found.url.text(), calendarUrl);
        EXPECT_EQ(found.displayName, "Work");
        EXPECT_TRUE(found.offersSyncCollection);
    } catch (const Error& e) {
        ASSERT_NE(GetParam().error, nullptr) << e.what();
        EXPECT_THAT(e.what(), HasSubstr(GetParam().error));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Discovering,
    ::testing::Values(
        Discovery{"TheCollectionItself", calendarUrl, nullptr, nullptr},
        Discovery{"TheServerThroughThePrincipal", "https://dav.example/", nullptr, nullptr},
        Discovery{"TheCalendarHomePassingATaskList", "https://dav.example/home/", nullptr, nullptr},
        Discovery{"NothingThere", "https://dav.example/nothing/", nullptr, "There is nothing at"},
        Discovery{"WrongPassword", calendarUrl, [](FakeCalDavServer& s) { s.refuseWith = 401; },
                  "did not accept the user name or password (401 Unauthorized)"},
        Discovery{"NotAWebAddress", "dav.example/home/cal/", nullptr,
                  "is not an http or https address"},
        Discovery{"Unreachable", calendarUrl, [](FakeCalDavServer& s) { s.unreachableFrom = 0; },
                  "Connection refused"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kelvaro
