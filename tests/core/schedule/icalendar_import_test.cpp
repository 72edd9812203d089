// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/error.h"
#include "core/schedule/icalendar.h"
#include "core/schedule/occurrences.h"
#include "icalendar_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>

namespace kelvaro {
namespace {

using ::testing::AllOf;
using testing::appointment;
using testing::at;
using testing::fixture;
using ::testing::HasSubstr;
using testing::ICalendarImport;
using ::testing::Not;
using testing::readBytes;
using testing::ScopedZone;
using ::testing::StartsWith;
using testing::zoned;

// Indexes appointments by UID so tests can pick events no matter what order the parser returns
// them in. emplace keeps the first of two appointments sharing a UID, so a duplicate UID shrinks
// the map and then fails the size assertions that follow.
std::map<std::string, Appointment> byUid(const std::vector<Appointment>& appointments) {
    std::map<std::string, Appointment> map;
    for (const Appointment& a : appointments)
        map.emplace(a.uid, a);
    return map;
}

// Each event keeps the wall-clock times and zone it was written in. Where occurrencesBetween is
// called, the test also checks how it moves those times onto the Berlin clock the comments refer
// to.
TEST_F(ICalendarImport, ReadsTheExamplesOfTheStandardOnTheirOwnClocks) {
    const auto events = byUid(parseICalendar(readBytes(fixture("schedule/rfc5545_examples.ics"))));
    // Five distinct UIDs are expected. A smaller map would also show two events colliding on one
    // UID in byUid.
    ASSERT_EQ(events.size(), 5u);

    // Kept in UTC, and shown in Berlin's summer time.
    const Appointment& conference = events.at("uid1@example.com");
    EXPECT_EQ(conference.subject, "Networld+Interop Conference");
    EXPECT_EQ(conference.timeZone, "UTC");
    EXPECT_EQ(conference.start, at(1996, 9, 18, 14, 30));
    EXPECT_EQ(conference.end, at(1996, 9, 20, 22, 0));
    // The window covers only 18 September, yet the single occurrence returned is the whole
    // three-day conference.
    const auto shown = occurrencesBetween({conference}, at(1996, 9, 18), at(1996, 9, 19));
    ASSERT_EQ(shown.size(), 1u);
    // 14:30 UTC plus Berlin's two summer hours gives 16:30. The end, 22:00 UTC on the 20th,
    // becomes midnight at the start of the 21st.
    EXPECT_EQ(shown[0].fields.start, at(1996, 9, 18, 16, 30));
    EXPECT_EQ(shown[0].fields.end, at(1996, 9, 21, 0, 0));
    EXPECT_EQ(conference.message, "Networld+Interop Conference and Exhibit\nAtlanta World "
                                  "Congress Center\nAtlanta, Georgia");
    EXPECT_EQ(conference.showTimeAs, ShowTimeAs::Busy);
    EXPECT_FALSE(conference.reminder);

    // The file defines New York, a zone the system knows by that name: 13:30 UTC, 14:30 in
    // Berlin.
    const Appointment& review = events.at("guid-1.example.com");
    EXPECT_EQ(review.timeZone, "America/New_York");
    // An empty definition means the file's own VTIMEZONE text for New York is not stored alongside
    // the system zone name.
    EXPECT_EQ(review.zoneDefinition, "");
    EXPECT_EQ(review.start, at(1998, 3, 12, 8, 30));
    EXPECT_EQ(review.end, at(1998, 3, 12, 9, 30));
    // at(0) throws instead of reading past the end if the window holds no occurrence.
    EXPECT_EQ(occurrencesBetween({review}, at(1998, 3, 12), at(1998, 3, 13)).at(0).fields.start,
              at(1998, 3, 12, 14, 30));
    EXPECT_EQ(review.location, "1CP Conference Room 4350");

    const Appointment& anniversary = events.at("19970901T130000Z-123403@example.com");
    EXPECT_TRUE(anniversary.allDay);
    // All-day events carry no zone, so their dates do not shift with the viewer's clock.
    EXPECT_EQ(anniversary.timeZone, "");
    EXPECT_EQ(anniversary.start, at(1997, 11, 2));
    // The stored end is one day after the start for this single-day event.
    EXPECT_EQ(anniversary.end, at(1997, 11, 3));
    EXPECT_EQ(anniversary.rule, "FREQ=YEARLY");
    EXPECT_EQ(anniversary.showTimeAs, ShowTimeAs::Free);

    const Appointment& festival = events.at("20070423T123432Z-541111@example.com");
    EXPECT_TRUE(festival.allDay);
    EXPECT_EQ(festival.start, at(2007, 6, 28));
    // The festival spans 28 June to 9 July, eleven days by the same end convention.
    EXPECT_EQ(festival.end, at(2007, 7, 9));

    // The first alarm counts; DURATION gives the end.
    const Appointment& breakfast = events.at("19970317T133000Z-breakfast@example.com");
    EXPECT_EQ(breakfast.timeZone, "UTC");
    EXPECT_EQ(breakfast.start, at(1997, 3, 17, 13, 30));
    // 13:30 plus the one-hour span read from DURATION gives 14:30. The reminder's 30 minutes come
    // from the first VALARM only.
    EXPECT_EQ(breakfast.end, at(1997, 3, 17, 14, 30));
    EXPECT_TRUE(breakfast.reminder);
    EXPECT_EQ(breakfast.reminderMinutes, 30);
}

TEST_F(ICalendarImport, ASeriesKeepsItsDeletedCancelledAndMovedOccurrences) {
    const auto events =
        byUid(parseICalendar(readBytes(fixture("schedule/weekly_with_exceptions.ics"))));
    // The series and the UNTIL example are separate UIDs. The series' exception events are folded
    // into the series rather than counted as events of their own.
    ASSERT_EQ(events.size(), 2u);
    // Kept on New York's clock; 09:00 there is 15:00 in Berlin, and both change their clocks
    // on 26 October 1997.
    const Appointment& weekly = events.at("weekly-10@example.com");
    EXPECT_EQ(weekly.timeZone, "America/New_York");
    EXPECT_EQ(weekly.start, at(1997, 9, 2, 9));
    EXPECT_EQ(weekly.rule, "FREQ=WEEKLY;COUNT=10");
    // The EXDATEs are kept as New York wall times, in file order.
    EXPECT_EQ(weekly.deletedOccurrences, (std::vector{at(1997, 9, 9, 9), at(1997, 9, 23, 9)}));
    ASSERT_EQ(weekly.movedOccurrences.size(), 1u);
    const MovedOccurrence& moved = weekly.movedOccurrences[0];
    // originalStart keeps the rule's 09:00 on the 16th, which identifies the replaced occurrence.
    // fields hold its new time.
    EXPECT_EQ(moved.originalStart, at(1997, 9, 16, 9));
    EXPECT_EQ(moved.fields.start, at(1997, 9, 17, 10));
    EXPECT_EQ(moved.fields.end, at(1997, 9, 17, 11, 30));
    EXPECT_EQ(moved.fields.subject, "Weekly for 10 occurrences (moved)");
    const auto occurrences = occurrencesBetween({weekly}, at(1997, 9, 1), at(1998, 1, 1));
    // COUNT=10 yields Tuesdays from 2 September to 4 November. Two deleted dates leave eight, and
    // the moved one still counts once.
    ASSERT_EQ(occurrences.size(), 8u);
    // Index 1 is the moved occurrence: 10:00 on New York daylight time (UTC-4) is 14:00 UTC, which
    // is 16:00 in Berlin.
    EXPECT_EQ(occurrences[1].fields.start, at(1997, 9, 17, 16));
    // The tenth date falls after both clock changes: 09:00 EST is 14:00 UTC, which is 15:00 CET.
    EXPECT_EQ(occurrences.back().fields.start, at(1997, 11, 4, 15));

    // UNTIL at midnight UTC is 01:00 in Berlin: the 24th's 09:00 is past it.
    const Appointment& daily = events.at("until-utc@example.com");
    // UNTIL is stored without a trailing Z, as a local wall time rather than UTC.
    EXPECT_EQ(daily.rule, "FREQ=DAILY;UNTIL=19971224T010000");
    const auto days = occurrencesBetween({daily}, at(1997, 12, 20), at(1998, 1, 1));
    ASSERT_FALSE(days.empty());
    EXPECT_EQ(days.back().fields.start, at(1997, 12, 23, 9));
}

TEST_F(ICalendarImport, AFileIntoTheStoreSkipsTheUidsItHolds) {
    // The fixture's folder_ gives this store a file of its own.
    AppointmentStore store(folder_ / "sched.db");
    store.load();
    const auto file = fixture("schedule/rfc5545_examples.ics");
    // The second count is events skipped because their UID is already in the store; it stays zero
    // on a first import.
    EXPECT_EQ(importICalendarFile(store, file).counts, (ImportCounts{5, 0}));
    EXPECT_EQ(importICalendarFile(store, fixture("schedule/weekly_with_exceptions.ics")).counts,
              (ImportCounts{2, 0}));
    // Importing the first file again adds nothing and skips all five, so the store holds 5 + 2 =
    // 7.
    EXPECT_EQ(importICalendarFile(store, file).counts, (ImportCounts{0, 5}));
    EXPECT_EQ(store.appointments().size(), 7u);
}

TEST_F(ICalendarImport, ABrokenEventIsNamedAndTheGoodOnesAreImported) {
    AppointmentStore store(folder_ / "sched.db");
    store.load();
    // importICalendarFile carries on past the refused event instead of throwing.
    const ImportReport report = importICalendarFile(store, fixture("schedule/malformed.ics"));
    EXPECT_EQ(report.counts, (ImportCounts{1, 0}));
    // A refusal names the event by its quoted subject, then gives the reason after a colon.
    EXPECT_EQ(report.refused,
              std::vector<std::string>{"\"A start that is no date\": DTSTART is not a date"});
    // A second store opened on the same database shows the good event was written to disk.
    AppointmentStore reopened(folder_ / "sched.db");
    reopened.load();
    ASSERT_EQ(reopened.appointments().size(), 1u);
    EXPECT_EQ(reopened.appointments()[0].subject, "A good event before the broken one");
    // The sync reads a resource whole or not at all.
    EXPECT_THROW(parseICalendar(readBytes(fixture("schedule/malformed.ics"))), Error);
}

TEST_F(ICalendarImport, WhatIsNoCalendarAtAllIsAnErrorNamingTheFile) {
    AppointmentStore store(folder_ / "sched.db");
    store.load();
    const auto file = folder_ / "notes.ics";
    // Plain text with no BEGIN:VCALENDAR line at all.
    testing::writeBytes(file, "Dentist on Tuesday\n");
    try {
        importICalendarFile(store, file);
        // Reached only if the import returned normally.
        FAIL() << "no error";
    } catch (const Error& e) {
        // The message opens with the quoted file path and ". ", and the reason follows.
        EXPECT_THAT(e.what(), StartsWith("Cannot import file \"" + file.string() + "\". "));
    }
    // A file that is not a calendar leaves the store unchanged.
    EXPECT_TRUE(store.appointments().empty());
}

TEST(ICalendarText, WhatIsNoCalendarIsAnError) {
    // The inputs are empty input, free text, a VEVENT without its VCALENDAR wrapper, and a wrapped
    // event with no DTSTART. Each must throw rather than return an empty list, and `<< text`
    // labels the failing input.
    for (const char* text :
         {"", "hello", "BEGIN:VEVENT\r\nDTSTART:19970902T090000\r\nEND:VEVENT\r\n",
          // An event without a start.
          "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:x\r\nSUMMARY:When?\r\n"
          "END:VEVENT\r\nEND:VCALENDAR\r\n"})
        EXPECT_THROW(parseICalendar(text), Error) << text;
}

// ---- Zones at import ----

struct ZoneCase {
    // Key looked up in the byUid map.
    const char* uid;
    // Expected stored zone name; "" marks floating times and all-day dates.
    const char* zone;
    bool defined; // the file's VTIMEZONE defines it
    // Start as a wall time on the event's own zone.
    LocalDateTime start;
    LocalDateTime end;
    // Start of the single occurrence once moved onto the Berlin clock, in summer time here
    // (UTC+2).
    LocalDateTime shownInBerlin;
};

TEST_F(ICalendarImport, KeepsEachEventOnTheClockOfItsZone) {
    // readICalendar collects refusals and notes instead of throwing, so both can be checked.
    const ParsedCalendar parsed = readICalendar(readBytes(fixture("schedule/zones_at_import.ics")));
    EXPECT_TRUE(parsed.refused.empty());
    const auto events = byUid(parsed.appointments);
    // Worked cases: "defined" at +05:30 is 03:30 UTC, so 05:30 in Berlin. "unknown", read as UTC,
    // is 11:00. "windows" resolves to Tokyo, where 09:00 at UTC+9 is 00:00 UTC and so 02:00 in
    // Berlin. "windows-defined" resolves to New York daylight time, where 09:00 is 13:00 UTC and
    // so 15:00. Floating and all-day times are shown unchanged.
    const ZoneCase cases[] = {
        {"known", "Europe/Berlin", false, at(2024, 7, 10, 9), at(2024, 7, 10, 10),
         at(2024, 7, 10, 9)},
        // +05:30 all year by the file's own definition.
        {"defined", "Island Time", true, at(2024, 7, 10, 9), at(2024, 7, 10, 10),
         at(2024, 7, 10, 5, 30)},
        {"unknown", "UTC", false, at(2024, 7, 10, 9), at(2024, 7, 10, 10), at(2024, 7, 10, 11)},
        {"windows", "Asia/Tokyo", false, at(2024, 7, 10, 9), at(2024, 7, 10, 10),
         at(2024, 7, 10, 2)},
        // A name that maps to a zone the system knows wins over the file's definition.
        {"windows-defined", "America/New_York", false, at(2024, 7, 10, 9), at(2024, 7, 10, 10),
         at(2024, 7, 10, 15)},
        {"prefixed", "Europe/Berlin", false, at(2024, 7, 10, 9), at(2024, 7, 10, 10),
         at(2024, 7, 10, 9)},
        {"utc", "UTC", false, at(2024, 7, 10, 9), at(2024, 7, 10, 10), at(2024, 7, 10, 11)},
        {"floating", "", false, at(2024, 7, 10, 9), at(2024, 7, 10, 10), at(2024, 7, 10, 9)},
        // 09:00 in London is 10:00 in Berlin.
        {"end-elsewhere", "Europe/Berlin", false, at(2024, 7, 10, 9), at(2024, 7, 10, 10),
         at(2024, 7, 10, 9)},
        {"all-day", "", false, at(2024, 7, 10), at(2024, 7, 11), at(2024, 7, 10)},
    };
    // Every event in the file must have a case, so an unexpected extra event fails here.
    ASSERT_EQ(events.size(), std::size(cases));
    for (const ZoneCase& c : cases) {
        // Names the uid on any failure inside this iteration.
        SCOPED_TRACE(c.uid);
        const Appointment& a = events.at(c.uid);
        EXPECT_EQ(a.timeZone, c.zone);
        // Only a zone taken from the file's own definition keeps that VTIMEZONE text, and the text
        // must carry its TZID.
        if (c.defined)
            EXPECT_THAT(a.zoneDefinition, AllOf(StartsWith("BEGIN:VTIMEZONE"),
                                                HasSubstr("TZID:" + std::string(c.zone))));
        else
            EXPECT_EQ(a.zoneDefinition, "");
        EXPECT_EQ(a.start, c.start);
        EXPECT_EQ(a.end, c.end);
        // A three-day window around 10 July must hold exactly one occurrence of each event.
        const auto shown = occurrencesBetween({a}, at(2024, 7, 9), at(2024, 7, 12));
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].fields.start, c.shownInBerlin);
    }
    // The unknown zone gives the only note. The event, named by its subject, is still imported and
    // not refused.
    EXPECT_EQ(parsed.notes, std::vector<std::string>{"\"Call\": the time zone \"Mars/Base\" is "
                                                     "unknown; its times are read as UTC"});
}

TEST_F(ICalendarImport, ASeriesTakesItsExceptionsAndAnOccurrenceInAnotherZoneOnItsClock) {
    const auto events = parseICalendar(readBytes(fixture("schedule/zoned_weekly_series.ics")));
    ASSERT_EQ(events.size(), 1u);
    // Exceptions in the file do not become appointments of their own; a single series is expected.
    const Appointment& weekly = events[0];
    EXPECT_EQ(weekly.timeZone, "America/New_York");
    EXPECT_EQ(weekly.start, at(2024, 3, 4, 9));
    // Start and end stay New York wall times: a 30-minute meeting.
    EXPECT_EQ(weekly.end, at(2024, 3, 4, 9, 30));
    // UNTIL 13:00 UTC is 09:00 in New York's summer time.
    EXPECT_EQ(weekly.rule, "FREQ=WEEKLY;UNTIL=20240415T090000;BYDAY=MO");
    // One EXDATE on 18 March is kept as a New York wall time.
    EXPECT_EQ(weekly.deletedOccurrences, std::vector{at(2024, 3, 18, 9)});
    // Empty values are none.
    EXPECT_EQ(weekly.location, "");
    EXPECT_EQ(weekly.message, "");
    EXPECT_TRUE(weekly.reminder);
    EXPECT_EQ(weekly.reminderMinutes, 10);
    // 17:00 in London (still winter time) is 13:00 in New York (already summer time).
    ASSERT_EQ(weekly.movedOccurrences.size(), 1u);
    // The moved occurrence is identified by the rule's 09:00 on 25 March.
    EXPECT_EQ(weekly.movedOccurrences[0].originalStart, at(2024, 3, 25, 9));
    EXPECT_EQ(weekly.movedOccurrences[0].fields.start, at(2024, 3, 25, 13));
    EXPECT_EQ(weekly.movedOccurrences[0].fields.end, at(2024, 3, 25, 13, 30));

    std::vector<LocalDateTime> shown;
    // Collects the start of every occurrence, including the moved one, on the Berlin clock.
    for (const Occurrence& o : occurrencesBetween(events, at(2024, 3, 1), at(2024, 5, 1)))
        shown.push_back(o.fields.start);
    // Berlin is six hours ahead of New York, except in the weeks their clock changes differ.
    EXPECT_EQ(shown, (std::vector{at(2024, 3, 4, 15), at(2024, 3, 11, 14), at(2024, 3, 25, 18),
                                  at(2024, 4, 1, 15), at(2024, 4, 8, 15), at(2024, 4, 15, 15)}));
    // The raw text kept in source still holds the attendee that was written on the moved
    // occurrence.
    EXPECT_THAT(weekly.source, HasSubstr("mailto:guest@example.org"));
}

// ---- Tolerance ----

TEST_F(ICalendarImport, ImportsWhatCanBeReadAndNamesEveryEventRefused) {
    // The store is opened fresh in the fixture's folder for this import.
    AppointmentStore store(folder_ / "sched.db");
    store.load();
    const ImportReport report = importICalendarFile(store, fixture("schedule/tolerant.ics"));
    // Two imported, none skipped; the five refusals are listed below.
    EXPECT_EQ(report.counts, (ImportCounts{2, 0}));
    EXPECT_THAT(report.refused,
                ::testing::UnorderedElementsAre(
                    "\"Planning\": DTSTART is not a date", "\"Someday\": DTSTART is missing",
                    "\"Ticker\": it repeats more often than once a minute",
                    "\"twice-a-minute@example.com\": it repeats more often than once a minute",
                    "event 6: it ends before it starts"));
    // None of the accepted events warranted a note.
    EXPECT_TRUE(report.notes.empty());
    const std::string summary = importSummary(report);
    // The summary begins with both counts, then lists the refusals.
    EXPECT_THAT(summary, StartsWith("2 imported, 5 refused: "));
    // Parser diagnostics such as X-LIC properties and "Removing" messages must not reach the
    // summary shown to the user.
    EXPECT_THAT(summary, Not(HasSubstr("X-LIC")));
    EXPECT_THAT(summary, Not(HasSubstr("Removing")));

    const auto stored = byUid(store.appointments());
    ASSERT_EQ(stored.size(), 2u);
    const Appointment& lunch = stored.at("empty-values@example.com");
    EXPECT_EQ(lunch.subject, "Team lunch");
    EXPECT_EQ(lunch.location, "");
    EXPECT_EQ(lunch.message, "");
    // The stored raw source does not keep X-LIC lines either.
    EXPECT_THAT(lunch.source, Not(HasSubstr("X-LIC")));
    EXPECT_EQ(stored.at("good@example.com").subject, "Review");
}

TEST(ICalendarText, AFileInAnOlderProgramsCodePageIsReadAsSuchAndSaysSo) {
    struct Case {
        const char* bytes;
        const char* subject;
        const char* codePage;
    };
    // Both byte strings are not valid UTF-8. The expected subject shows how each is decoded by the
    // code page the note must name.
    for (const Case& c : {Case{"Caf\xe9 \x80 \xfc"
                               "ber",
                               "Café € über", "Windows-1252"},
                          // A byte Windows-1252 leaves undefined is kept as its control code.
                          Case{"Stra\xdf"
                               "e \x81",
                               "Straße \u0081", "Windows-1252"}}) {
        // A minimal calendar with a UTC start, so that only the encoding of SUMMARY varies between
        // cases.
        const std::string text = std::string("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\n"
                                             "UID:old\r\nDTSTART:20261215T100000Z\r\nSUMMARY:") +
                                 c.bytes + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
        const ParsedCalendar read = readICalendar(text);
        ASSERT_EQ(read.appointments.size(), 1u) << c.codePage;
        EXPECT_EQ(read.appointments[0].subject, c.subject);
        // Exactly one note per calendar, saying which code page was assumed.
        ASSERT_EQ(read.notes.size(), 1u);
        EXPECT_THAT(read.notes[0], HasSubstr(c.codePage));
        // A decoded code page is a note, never a refusal.
        EXPECT_TRUE(read.refused.empty());
    }
    // Well-formed UTF-8 is taken as it is, without a word.
    const ParsedCalendar utf8 = readICalendar(
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:new\r\n"
        "DTSTART:20261215T100000Z\r\nSUMMARY:Café 🗽\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    // The same text in valid UTF-8, including a four-byte character, must come through unchanged.
    ASSERT_EQ(utf8.appointments.size(), 1u);
    EXPECT_EQ(utf8.appointments[0].subject, "Café 🗽");
    // Valid UTF-8 produces no note at all.
    EXPECT_TRUE(utf8.notes.empty());
}

} // namespace
} // namespace kelvaro
