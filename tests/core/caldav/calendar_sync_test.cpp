// SPDX-License-Identifier: GPL-3.0-or-later
// The two-way sync: what each side changed, added and deleted reaches the other.
#include "calendar_sync_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using namespace synctest;
using testing::shown;

// The test parameter says whether the fake server offers sync-collection (true) or only
// calendar-query (false).
class CalendarSync : public CalendarSyncFixture {};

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

    // The second sync must still contact the server, to list the collection, even though its
    // report is empty.
    const std::size_t requests = server_.requests().size();
    EXPECT_EQ(sync(), SyncReport{});
    // Counted over both syncs: the single PUT and the single multiget come from the first sync, so
    // the second sync fetches and writes nothing.
    EXPECT_EQ(server_.count("PUT"), 1u);
    EXPECT_EQ(server_.count("REPORT", "calendar-multiget"), 1u);
    EXPECT_GT(server_.requests().size(), requests);
    // Only the listing the collection offers is used.
    EXPECT_EQ(server_.count("REPORT", "sync-collection") > 0, GetParam());
    EXPECT_EQ(server_.count("REPORT", "calendar-query") > 0, !GetParam());
    // A new resource is only ever created, never written over.
    for (const HttpRequest& request : server_.requests()) {
        if (request.method == "PUT") {
            // With If-None-Match: *, the server stores the PUT only if no resource exists at that
            // address, so an existing one is never overwritten.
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

    // The server's version keeps the uid "local". Ours becomes a third appointment, next to theirs
    // and remote.
    EXPECT_EQ(sync().conflicts, 1u);
    EXPECT_EQ(shown(*store_->find("local")), theirs);
    ASSERT_EQ(store_->appointments().size(), 3u);
    const auto copy =
        std::find_if(store_->appointments().begin(), store_->appointments().end(),
                     [](const Appointment& a) { return a.subject == "Ours (conflict)"; });
    ASSERT_NE(copy, store_->appointments().end());
    Appointment expectedCopy = ours;
    // The copy gets a uid made by the sync, so the expected copy borrows it before the comparison.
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
    // Both sides are identical after the change, so there is nothing to keep twice.
    EXPECT_EQ(sync().conflicts, 0u);
    EXPECT_EQ(here(), sortedByUid({changed, remote}));
    EXPECT_EQ(onServer(server_), here());
}

// A server that lost our sync token lists everything again; when it cuts that listing
// off, what it did not name may still be there and must not be deleted here.
TEST_P(CalendarSync, AListingCutOffByTheServerDeletesNothing) {
    syncedPair();
    // The server does not know this token, so it lists the whole collection again. With listAtMost
    // = 1 it names only one of the two resources.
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
    // The server reports only what changed since the token. The deletion below comes after our own
    // PUT, and it must still remove the appointment here.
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
    // The ETag is read before the removal, because the DELETE must carry it as If-Match.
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
    // Two conflicts: remote was changed there and deleted here, and local was changed here and
    // deleted there. In each case the change wins.
    EXPECT_EQ(report.conflicts, 2u);
    EXPECT_EQ(here(), sortedByUid({ours, theirs}));
    EXPECT_EQ(onServer(server_), here());
    EXPECT_TRUE(nothingQueued(*store_));
}

TEST_P(CalendarSync, ARecurringSeriesWithExceptionsGoesToAnotherDeviceUnchanged) {
    Appointment series = testing::standupSeries();
    // The first moved occurrence gets its own subject, so the exception has a field that differs
    // from the series.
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
    // A second, empty store on the same server receives both appointments. They must compare equal
    // to what the first store sent.
    const SyncReport report = syncAtOnce(other, server_, calendarUrl, now);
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
    // The RRULE is kept as text. EXDATE becomes deletedOccurrences, the RECURRENCE-ID event
    // becomes a moved occurrence, and TRIGGER:-PT20M becomes a 20-minute reminder.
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

// Every behaviour holds whether the server offers sync-collection or only calendar-query.
INSTANTIATE_TEST_SUITE_P(Servers, CalendarSync, ::testing::Bool(), [](const auto& info) {
    // Names the test instance after the parameter's value.
    return std::string(info.param ? "WithSyncCollection" : "WithCalendarQueryOnly");
});

} // namespace
} // namespace kelvaro
