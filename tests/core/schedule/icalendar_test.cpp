// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/error.h"
#include "core/schedule/icalendar.h"
#include "core/schedule/occurrences.h"
#include "core/schedule/recurrence.h"
#include "schedule_test_support.h"
#include "support/temp_folder.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <libical/ical.h>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace kelvaro {
namespace {

using ::testing::AllOf;
using testing::appointment;
using testing::at;
using testing::fixture;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::readBytes;
using testing::ScopedZone;
using ::testing::StartsWith;
using testing::TempFolder;

// Clears each appointment's raw source text, since a re-read export carries text of its own. The
// vector is taken by value, so the caller's copy is untouched.
std::vector<Appointment> withoutSources(std::vector<Appointment> appointments) {
    for (Appointment& a : appointments)
        a.source.clear();
    return appointments;
}

// Map from UID to appointment, for lookups independent of parse order. A repeated UID keeps only
// the first appointment, so the size checks catch collisions.
std::map<std::string, Appointment> byUid(const std::vector<Appointment>& appointments) {
    std::map<std::string, Appointment> map;
    for (const Appointment& a : appointments)
        map.emplace(a.uid, a);
    return map;
}

// Every TEST_F here runs on the Berlin clock with an empty temporary folder.
class ICalendarImport : public ::testing::Test {
protected:
    // The expected "shown" times in these tests assume this zone.
    ScopedZone berlin_{"Europe/Berlin"};
    // Each test's database lives here.
    TempFolder folder_;
};

TEST_F(ICalendarImport, ReadsTheExamplesOfTheStandardOnTheirOwnClocks) {
    // Each event keeps the wall-clock times of the zone it was written in. occurrencesBetween then
    // places them on the Berlin clock.
    const auto events = byUid(parseICalendar(readBytes(fixture("schedule/rfc5545_examples.ics"))));
    // Five distinct UIDs are expected in the standard's examples.
    ASSERT_EQ(events.size(), 5u);

    // Kept in UTC, and shown in Berlin's summer time.
    const Appointment& conference = events.at("uid1@example.com");
    EXPECT_EQ(conference.subject, "Networld+Interop Conference");
    EXPECT_EQ(conference.timeZone, "UTC");
    EXPECT_EQ(conference.start, at(1996, 9, 18, 14, 30));
    EXPECT_EQ(conference.end, at(1996, 9, 20, 22, 0));
    const auto shown = occurrencesBetween({conference}, at(1996, 9, 18), at(1996, 9, 19));
    ASSERT_EQ(shown.size(), 1u);
    // 14:30 UTC is 16:30 in Berlin summer time (UTC+2). The end at 22:00 UTC on the 20th becomes
    // 00:00 on the 21st.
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
    // The file's VTIMEZONE for New York is not stored, because the system knows the zone by its
    // name.
    EXPECT_EQ(review.zoneDefinition, "");
    EXPECT_EQ(review.start, at(1998, 3, 12, 8, 30));
    EXPECT_EQ(review.end, at(1998, 3, 12, 9, 30));
    EXPECT_EQ(occurrencesBetween({review}, at(1998, 3, 12), at(1998, 3, 13)).at(0).fields.start,
              at(1998, 3, 12, 14, 30));
    EXPECT_EQ(review.location, "1CP Conference Room 4350");

    const Appointment& anniversary = events.at("19970901T130000Z-123403@example.com");
    EXPECT_TRUE(anniversary.allDay);
    // An all-day event has no zone.
    EXPECT_EQ(anniversary.timeZone, "");
    EXPECT_EQ(anniversary.start, at(1997, 11, 2));
    // Stored end is one day after the start of this single-day event.
    EXPECT_EQ(anniversary.end, at(1997, 11, 3));
    EXPECT_EQ(anniversary.rule, "FREQ=YEARLY");
    EXPECT_EQ(anniversary.showTimeAs, ShowTimeAs::Free);

    const Appointment& festival = events.at("20070423T123432Z-541111@example.com");
    EXPECT_TRUE(festival.allDay);
    EXPECT_EQ(festival.start, at(2007, 6, 28));
    EXPECT_EQ(festival.end, at(2007, 7, 9));

    // The first alarm counts; DURATION gives the end.
    const Appointment& breakfast = events.at("19970317T133000Z-breakfast@example.com");
    EXPECT_EQ(breakfast.timeZone, "UTC");
    EXPECT_EQ(breakfast.start, at(1997, 3, 17, 13, 30));
    // A one-hour span read from DURATION gives the 14:30 end. Only the first alarm's 30 minutes is
    // kept.
    EXPECT_EQ(breakfast.end, at(1997, 3, 17, 14, 30));
    EXPECT_TRUE(breakfast.reminder);
    EXPECT_EQ(breakfast.reminderMinutes, 30);
}

TEST_F(ICalendarImport, ASeriesKeepsItsDeletedCancelledAndMovedOccurrences) {
    const auto events =
        byUid(parseICalendar(readBytes(fixture("schedule/weekly_with_exceptions.ics"))));
    ASSERT_EQ(events.size(), 2u);
    // Kept on New York's clock; 09:00 there is 15:00 in Berlin, and both change their clocks
    // on 26 October 1997.
    const Appointment& weekly = events.at("weekly-10@example.com");
    EXPECT_EQ(weekly.timeZone, "America/New_York");
    // The start stays 09:00 New York time.
    EXPECT_EQ(weekly.start, at(1997, 9, 2, 9));
    EXPECT_EQ(weekly.rule, "FREQ=WEEKLY;COUNT=10");
    // EXDATEs are kept as New York wall times, in file order.
    EXPECT_EQ(weekly.deletedOccurrences, (std::vector{at(1997, 9, 9, 9), at(1997, 9, 23, 9)}));
    ASSERT_EQ(weekly.movedOccurrences.size(), 1u);
    const MovedOccurrence& moved = weekly.movedOccurrences[0];
    EXPECT_EQ(moved.originalStart, at(1997, 9, 16, 9));
    // The moved occurrence keeps the rule's 09:00 on the 16th as its identity and takes 10:00 on
    // the 17th as its time.
    EXPECT_EQ(moved.fields.start, at(1997, 9, 17, 10));
    EXPECT_EQ(moved.fields.end, at(1997, 9, 17, 11, 30));
    EXPECT_EQ(moved.fields.subject, "Weekly for 10 occurrences (moved)");
    const auto occurrences = occurrencesBetween({weekly}, at(1997, 9, 1), at(1998, 1, 1));
    // Ten Tuesdays from 2 September to 4 November, minus two deleted, leave eight. The moved one
    // counts once.
    ASSERT_EQ(occurrences.size(), 8u);
    // 10:00 in New York daylight time (UTC-4) is 14:00 UTC, 16:00 CEST.
    EXPECT_EQ(occurrences[1].fields.start, at(1997, 9, 17, 16));
    // On 4 November both zones are on standard time: 09:00 EST is 14:00 UTC, 15:00 CET.
    EXPECT_EQ(occurrences.back().fields.start, at(1997, 11, 4, 15));

    // UNTIL at midnight UTC is 01:00 in Berlin: the 24th's 09:00 is past it.
    const Appointment& daily = events.at("until-utc@example.com");
    // UNTIL is kept as a local wall time, without Z.
    EXPECT_EQ(daily.rule, "FREQ=DAILY;UNTIL=19971224T010000");
    const auto days = occurrencesBetween({daily}, at(1997, 12, 20), at(1998, 1, 1));
    ASSERT_FALSE(days.empty());
    EXPECT_EQ(days.back().fields.start, at(1997, 12, 23, 9));
}

TEST_F(ICalendarImport, AFileIntoTheStoreSkipsTheUidsItHolds) {
    AppointmentStore store(folder_ / "sched.db");
    store.load();
    const auto file = fixture("schedule/rfc5545_examples.ics");
    // The second count is UIDs skipped because the store already holds them.
    EXPECT_EQ(importICalendarFile(store, file).counts, (ImportCounts{5, 0}));
    EXPECT_EQ(importICalendarFile(store, fixture("schedule/weekly_with_exceptions.ics")).counts,
              (ImportCounts{2, 0}));
    // The repeat import skips all five, leaving 5 + 2 = 7 appointments.
    EXPECT_EQ(importICalendarFile(store, file).counts, (ImportCounts{0, 5}));
    EXPECT_EQ(store.appointments().size(), 7u);
}

TEST_F(ICalendarImport, ABrokenEventIsNamedAndTheGoodOnesAreImported) {
    AppointmentStore store(folder_ / "sched.db");
    store.load();
    // The refused event does not stop the import.
    const ImportReport report = importICalendarFile(store, fixture("schedule/malformed.ics"));
    EXPECT_EQ(report.counts, (ImportCounts{1, 0}));
    EXPECT_EQ(report.refused,
              std::vector<std::string>{"\"A start that is no date\": DTSTART is not a date"});
    // Reopening proves the good event reached the database file.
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
    // Text with no calendar structure at all.
    testing::writeBytes(file, "Dentist on Tuesday\n");
    try {
        importICalendarFile(store, file);
        FAIL() << "no error";
    } catch (const Error& e) {
        // The message starts with the quoted path and ". "; the reason follows.
        EXPECT_THAT(e.what(), StartsWith("Cannot import file \"" + file.string() + "\". "));
    }
    // The failed import left the store empty.
    EXPECT_TRUE(store.appointments().empty());
}

TEST(ICalendarText, WhatIsNoCalendarIsAnError) {
    // Empty input, free text, a VEVENT without a VCALENDAR, and a calendar whose event lacks
    // DTSTART must each throw.
    for (const char* text :
         {"", "hello", "BEGIN:VEVENT\r\nDTSTART:19970902T090000\r\nEND:VEVENT\r\n",
          // An event without a start.
          "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:x\r\nSUMMARY:When?\r\n"
          "END:VEVENT\r\nEND:VCALENDAR\r\n"})
        EXPECT_THROW(parseICalendar(text), Error) << text;
}

// Every kind of appointment the store holds.
std::vector<Appointment> variety() {
    // The subject holds a semicolon, quotes and commas, which must survive escaping in TEXT
    // values.
    Appointment series =
        appointment("series@example.com", "Team review; \"weekly\", with, commas",
                    at(2024, 3, 4, 9, 30), at(2024, 3, 4, 10, 45), "FREQ=WEEKLY;COUNT=10;BYDAY=MO");
    // The backslash must come back as a single backslash after escaping and unescaping.
    series.location = "Room 4350\\north";
    series.label = 7;
    series.showTimeAs = ShowTimeAs::Tentative;
    series.reminder = true;
    series.reminderMinutes = 25;
    // A newline, non-ASCII text and a length that needs folding at least twice.
    series.message = "Agenda:\n1. numbers\n2. 数字 — a line long enough to be folded by the writer "
                     "at seventy-five octets, and then some more to fold twice over.";
    series.deletedOccurrences = {at(2024, 3, 11, 9, 30)};
    // Starts as a copy of the whole series, so every field not overridden below carries the
    // series' value.
    MovedOccurrence moved{at(2024, 3, 18, 9, 30), series};
    moved.fields.start = at(2024, 3, 19, 14);
    moved.fields.end = at(2024, 3, 19, 15);
    moved.fields.subject = "Team review (moved)";
    moved.fields.showTimeAs = ShowTimeAs::OutOfOffice;
    moved.fields.reminder = false;
    // Emptied for this occurrence: must not come back as the series' values.
    moved.fields.location.clear();
    moved.fields.message.clear();
    // The label is emptied for the occurrence as well, and must come back as 0.
    moved.fields.label = 0;
    series.movedOccurrences = {moved};

    // A two-week all-day event, 1 to 15 July, shown as free.
    Appointment holiday = appointment("holiday", "Holiday", at(2024, 7, 1), at(2024, 7, 15));
    holiday.allDay = true;
    holiday.showTimeAs = ShowTimeAs::Free;

    Recurrence midAutumn;
    // A lunar-calendar yearly rule: month 8, day 15.
    midAutumn.frequency = Recurrence::Frequency::LunarYearly;
    midAutumn.month = 8;
    midAutumn.dayOfMonth = 15;
    Appointment lunar = appointment("moon", "Mid-Autumn", at(2024, 9, 17), at(2024, 9, 18),
                                    toRule(midAutumn, true));
    lunar.allDay = true;
    // One lunar occurrence, on 6 October 2025, is deleted.
    lunar.deletedOccurrences = {at(2025, 10, 6)};

    // Zero length and an empty subject. A reminder at 0 minutes must still come back as a
    // reminder.
    Appointment call = appointment("call", "", at(2024, 5, 1, 12), at(2024, 5, 1, 12));
    call.reminder = true;
    call.reminderMinutes = 0;
    // Four appointments; the moved occurrence travels inside the series.
    return {series, holiday, lunar, call};
}

TEST(ICalendarExport, ImportedIntoAnEmptyStoreGivesTheSameAppointments) {
    // Tokyo as the local zone, so any conversion to or from local time would show up as shifted
    // times.
    ScopedZone tokyo("Asia/Tokyo");
    const std::string text = formatICalendar(variety(), at(2024, 6, 1, 12));
    // Reading the export back yields the same four appointments.
    EXPECT_EQ(withoutSources(parseICalendar(text)), variety());

    TempFolder folder;
    AppointmentStore store(folder / "sched.db");
    store.load();
    // All four imported and none skipped. The moved occurrence is not counted separately.
    EXPECT_EQ(store.importAppointments(parseICalendar(text)), (ImportCounts{4, 0}));
    // A second store reads what the first one wrote to disk.
    AppointmentStore reopened(folder / "sched.db");
    reopened.load();
    EXPECT_EQ(withoutSources(reopened.appointments()), variety());
}

TEST(ICalendarExport, IsAConformingCalendar) {
    ScopedZone tokyo("Asia/Tokyo");
    const std::string text = formatICalendar(variety(), at(2024, 6, 1, 12));
    EXPECT_THAT(text, StartsWith("BEGIN:VCALENDAR\r\n"));
    EXPECT_THAT(text, HasSubstr("\r\nPRODID:-//Ostrafen//Kelvaro 2.0//EN\r\n"));
    EXPECT_THAT(text, HasSubstr("\r\nVERSION:2.0\r\n"));
    // Noon in Tokyo is 03:00 UTC.
    EXPECT_THAT(text, HasSubstr("\r\nDTSTAMP:20240601T030000Z\r\n"));
    // The all-day holiday uses a date value with no time.
    EXPECT_THAT(text, HasSubstr("\r\nDTSTART;VALUE=DATE:20240701\r\n"));
    // The floating series start carries neither TZID nor a trailing Z.
    EXPECT_THAT(text, HasSubstr("\r\nDTSTART:20240304T093000\r\n"));
    // The moved occurrence is identified by the series' original start on 18 March.
    EXPECT_THAT(text, HasSubstr("\r\nRECURRENCE-ID:20240318T093000\r\n"));
    EXPECT_THAT(text, HasSubstr("\r\nEXDATE:20240311T093000\r\n"));
    // 25 minutes before the start, as a negative duration.
    EXPECT_THAT(text, HasSubstr("\r\nTRIGGER:-PT25M\r\n"));
    std::istringstream lines(text);
    std::string line;
    std::size_t events = 0;
    std::size_t stamps = 0;
    // getline splits on LF only, so each line keeps its CR.
    while (std::getline(lines, line)) {
        // Guards line.back() and size() - 1 below against an empty line.
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line.back(), '\r') << "every line ends in CR LF";
        // At most 75 octets before the CR. The long message makes folding necessary, so this
        // checks the fold width.
        EXPECT_LE(line.size() - 1, 75u) << line;
        // Each comparison adds 0 or 1.
        events += line == "BEGIN:VEVENT\r";
        stamps += line.starts_with("DTSTAMP:");
    }
    // Each VEVENT needs its own DTSTAMP, so stamps must equal events.
    EXPECT_EQ(events, 5u); // four appointments and one moved occurrence
    EXPECT_EQ(stamps, events);
}

// ---- Zones at import ----

struct ZoneCase {
    const char* uid;
    const char* zone;
    bool defined; // the file's VTIMEZONE defines it
    LocalDateTime start;
    LocalDateTime end;
    LocalDateTime shownInBerlin;
};

TEST_F(ICalendarImport, KeepsEachEventOnTheClockOfItsZone) {
    const ParsedCalendar parsed = readICalendar(readBytes(fixture("schedule/zones_at_import.ics")));
    EXPECT_TRUE(parsed.refused.empty());
    const auto events = byUid(parsed.appointments);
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
    ASSERT_EQ(events.size(), std::size(cases));
    for (const ZoneCase& c : cases) {
        SCOPED_TRACE(c.uid);
        const Appointment& a = events.at(c.uid);
        EXPECT_EQ(a.timeZone, c.zone);
        if (c.defined)
            EXPECT_THAT(a.zoneDefinition, AllOf(StartsWith("BEGIN:VTIMEZONE"),
                                                HasSubstr("TZID:" + std::string(c.zone))));
        else
            EXPECT_EQ(a.zoneDefinition, "");
        EXPECT_EQ(a.start, c.start);
        EXPECT_EQ(a.end, c.end);
        const auto shown = occurrencesBetween({a}, at(2024, 7, 9), at(2024, 7, 12));
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].fields.start, c.shownInBerlin);
    }
    EXPECT_EQ(parsed.notes, std::vector<std::string>{"\"Call\": the time zone \"Mars/Base\" is "
                                                     "unknown; its times are read as UTC"});
}

TEST_F(ICalendarImport, ASeriesTakesItsExceptionsAndAnOccurrenceInAnotherZoneOnItsClock) {
    const auto events = parseICalendar(readBytes(fixture("schedule/zoned_weekly_series.ics")));
    ASSERT_EQ(events.size(), 1u);
    const Appointment& weekly = events[0];
    EXPECT_EQ(weekly.timeZone, "America/New_York");
    EXPECT_EQ(weekly.start, at(2024, 3, 4, 9));
    EXPECT_EQ(weekly.end, at(2024, 3, 4, 9, 30));
    // UNTIL 13:00 UTC is 09:00 in New York's summer time.
    EXPECT_EQ(weekly.rule, "FREQ=WEEKLY;UNTIL=20240415T090000;BYDAY=MO");
    EXPECT_EQ(weekly.deletedOccurrences, std::vector{at(2024, 3, 18, 9)});
    // Empty values are none.
    EXPECT_EQ(weekly.location, "");
    EXPECT_EQ(weekly.message, "");
    EXPECT_TRUE(weekly.reminder);
    EXPECT_EQ(weekly.reminderMinutes, 10);
    // 17:00 in London (still winter time) is 13:00 in New York (already summer time).
    ASSERT_EQ(weekly.movedOccurrences.size(), 1u);
    EXPECT_EQ(weekly.movedOccurrences[0].originalStart, at(2024, 3, 25, 9));
    EXPECT_EQ(weekly.movedOccurrences[0].fields.start, at(2024, 3, 25, 13));
    EXPECT_EQ(weekly.movedOccurrences[0].fields.end, at(2024, 3, 25, 13, 30));

    std::vector<LocalDateTime> shown;
    for (const Occurrence& o : occurrencesBetween(events, at(2024, 3, 1), at(2024, 5, 1)))
        shown.push_back(o.fields.start);
    // Berlin is six hours ahead of New York, except in the weeks their clock changes differ.
    EXPECT_EQ(shown, (std::vector{at(2024, 3, 4, 15), at(2024, 3, 11, 14), at(2024, 3, 25, 18),
                                  at(2024, 4, 1, 15), at(2024, 4, 8, 15), at(2024, 4, 15, 15)}));
    EXPECT_THAT(weekly.source, HasSubstr("mailto:guest@example.org"));
}

// ---- Tolerance ----

TEST_F(ICalendarImport, ImportsWhatCanBeReadAndNamesEveryEventRefused) {
    AppointmentStore store(folder_ / "sched.db");
    store.load();
    const ImportReport report = importICalendarFile(store, fixture("schedule/tolerant.ics"));
    EXPECT_EQ(report.counts, (ImportCounts{2, 0}));
    EXPECT_THAT(report.refused,
                ::testing::UnorderedElementsAre(
                    "\"Planning\": DTSTART is not a date", "\"Someday\": DTSTART is missing",
                    "\"Ticker\": it repeats more often than once a minute",
                    "\"twice-a-minute@example.com\": it repeats more often than once a minute",
                    "event 6: it ends before it starts"));
    EXPECT_TRUE(report.notes.empty());
    const std::string summary = importSummary(report);
    EXPECT_THAT(summary, StartsWith("2 imported, 5 refused: "));
    EXPECT_THAT(summary, Not(HasSubstr("X-LIC")));
    EXPECT_THAT(summary, Not(HasSubstr("Removing")));

    const auto stored = byUid(store.appointments());
    ASSERT_EQ(stored.size(), 2u);
    const Appointment& lunch = stored.at("empty-values@example.com");
    EXPECT_EQ(lunch.subject, "Team lunch");
    EXPECT_EQ(lunch.location, "");
    EXPECT_EQ(lunch.message, "");
    EXPECT_THAT(lunch.source, Not(HasSubstr("X-LIC")));
    EXPECT_EQ(stored.at("good@example.com").subject, "Review");
}

TEST(ICalendarText, AFileInAnOlderProgramsCodePageIsReadAsSuchAndSaysSo) {
    struct Case {
        const char* bytes;
        const char* subject;
        const char* codePage;
    };
    for (const Case& c : {Case{"Caf\xe9 \x80 \xfc"
                               "ber",
                               "Café € über", "Windows-1252"},
                          // A byte Windows-1252 leaves undefined is kept as its control code.
                          Case{"Stra\xdf"
                               "e \x81",
                               "Straße \u0081", "Windows-1252"}}) {
        const std::string text = std::string("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\n"
                                             "UID:old\r\nDTSTART:20261215T100000Z\r\nSUMMARY:") +
                                 c.bytes + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
        const ParsedCalendar read = readICalendar(text);
        ASSERT_EQ(read.appointments.size(), 1u) << c.codePage;
        EXPECT_EQ(read.appointments[0].subject, c.subject);
        ASSERT_EQ(read.notes.size(), 1u);
        EXPECT_THAT(read.notes[0], HasSubstr(c.codePage));
        EXPECT_TRUE(read.refused.empty());
    }
    // Well-formed UTF-8 is taken as it is, without a word.
    const ParsedCalendar utf8 = readICalendar(
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:new\r\n"
        "DTSTART:20261215T100000Z\r\nSUMMARY:Café 🗽\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
    ASSERT_EQ(utf8.appointments.size(), 1u);
    EXPECT_EQ(utf8.appointments[0].subject, "Café 🗽");
    EXPECT_TRUE(utf8.notes.empty());
}

// ---- Export with zones ----

std::vector<Appointment> zoned() {
    // Two events share Berlin, so a zone used twice must still be defined only once.
    Appointment berlin =
        appointment("berlin", "Berlin call", at(2024, 7, 1, 9), at(2024, 7, 1, 10));
    berlin.timeZone = "Europe/Berlin";
    Appointment berlinToo =
        appointment("berlin-too", "Berlin again", at(2024, 7, 2, 9), at(2024, 7, 2, 10));
    berlinToo.timeZone = "Europe/Berlin";
    Appointment weekly = appointment("weekly", "New York standup", at(2024, 3, 4, 9),
                                     at(2024, 3, 4, 9, 30), "FREQ=WEEKLY;UNTIL=20240415T090000");
    weekly.timeZone = "America/New_York";
    weekly.deletedOccurrences = {at(2024, 3, 18, 9)};
    // The moved occurrence at 25 March 09:00 New York time becomes its own RECURRENCE-ID event on
    // export.
    MovedOccurrence moved{at(2024, 3, 25, 9), weekly};
    moved.fields.start = at(2024, 3, 25, 13);
    moved.fields.end = at(2024, 3, 25, 13, 30);
    weekly.movedOccurrences = {moved};
    Appointment island =
        appointment("island", "Island ferry", at(2024, 7, 3, 9), at(2024, 7, 3, 10));
    island.timeZone = "Island Time";
    // A zone the system does not know, carried with its own fixed +05:30 definition.
    island.zoneDefinition = "BEGIN:VTIMEZONE\r\nTZID:Island Time\r\nBEGIN:STANDARD\r\n"
                            "DTSTART:19700101T000000\r\nTZOFFSETFROM:+0530\r\n"
                            "TZOFFSETTO:+0530\r\nTZNAME:IST\r\nEND:STANDARD\r\n"
                            "END:VTIMEZONE\r\n";
    Appointment utc = appointment("utc", "Launch", at(2024, 7, 4, 16), at(2024, 7, 4, 17));
    // UTC times must be written with Z and no VTIMEZONE.
    utc.timeZone = "UTC";
    // No timeZone is set, so this event's times are floating.
    Appointment floating = appointment("floating", "Lunch", at(2024, 7, 5, 12), at(2024, 7, 5, 13));
    return {berlin, berlinToo, weekly, island, utc, floating};
}

struct ComponentFree {
    // Lets unique_ptr release a libical component with icalcomponent_free.
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};

// The TZID parameter's value, or "" when the property has none, as for UTC or floating times.
std::string tzidOf(icalproperty* property) {
    icalparameter* parameter = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    return parameter == nullptr ? "" : icalparameter_get_tzid(parameter);
}

TEST(ICalendarExport, NamesEachZoneAndDefinesItOnce) {
    ScopedZone tokyo("Asia/Tokyo");
    const std::string text = formatICalendar(zoned(), at(2024, 6, 1, 12));
    // Parsed by libical rather than the program's own reader, so the export is checked by an
    // independent parser.
    std::unique_ptr<icalcomponent, ComponentFree> calendar(icalparser_parse_string(text.c_str()));
    // A null component means libical could not parse the text.
    ASSERT_TRUE(calendar);

    // Counts VTIMEZONE components per TZID.
    std::map<std::string, int> definitions;
    for (icalcomponent* zone =
             icalcomponent_get_first_component(calendar.get(), ICAL_VTIMEZONE_COMPONENT);
         zone != nullptr;
         zone = icalcomponent_get_next_component(calendar.get(), ICAL_VTIMEZONE_COMPONENT))
        ++definitions[icalproperty_get_tzid(
            icalcomponent_get_first_property(zone, ICAL_TZID_PROPERTY))];
    // One definition each for the three named zones. UTC and floating need none.
    EXPECT_EQ(definitions, (std::map<std::string, int>{
                               {"America/New_York", 1}, {"Europe/Berlin", 1}, {"Island Time", 1}}));

    // The zone every time of each event is written in; "Z" for UTC.
    std::map<std::string, std::set<std::string>> zonesOf;
    // The exception event shares UID "weekly" with its series, so their zones merge into one set.
    for (icalcomponent* event =
             icalcomponent_get_first_component(calendar.get(), ICAL_VEVENT_COMPONENT);
         event != nullptr;
         event = icalcomponent_get_next_component(calendar.get(), ICAL_VEVENT_COMPONENT)) {
        const std::string uid = icalcomponent_get_uid(event);
        for (icalproperty_kind kind : {ICAL_DTSTART_PROPERTY, ICAL_DTEND_PROPERTY,
                                       ICAL_EXDATE_PROPERTY, ICAL_RECURRENCEID_PROPERTY})
            for (icalproperty* p = icalcomponent_get_first_property(event, kind); p != nullptr;
                 p = icalcomponent_get_next_property(event, kind)) {
                const std::string line = icalproperty_as_ical_string(p);
                // An ical string ending in "Z\r\n" means a UTC time. Otherwise the TZID parameter
                // names the zone, or "" for floating.
                zonesOf[uid].insert(line.find("Z\r\n") != std::string::npos ? "Z" : tzidOf(p));
            }
    }
    // Both start and end of the Berlin event use the Berlin zone.
    EXPECT_EQ(zonesOf.at("berlin"), std::set<std::string>{"Europe/Berlin"});
    EXPECT_EQ(zonesOf.at("weekly"), std::set<std::string>{"America/New_York"});
    // The island event refers to the definition it carried.
    EXPECT_EQ(zonesOf.at("island"), std::set<std::string>{"Island Time"});
    EXPECT_EQ(zonesOf.at("utc"), std::set<std::string>{"Z"});
    EXPECT_EQ(zonesOf.at("floating"), std::set<std::string>{""});
    // 09:00 in New York's summer time is 13:00 UTC.
    EXPECT_THAT(text, HasSubstr("RRULE:FREQ=WEEKLY;UNTIL=20240415T130000Z\r\n"));
    // EXDATE stays a New York wall time with its TZID.
    EXPECT_THAT(text, HasSubstr("EXDATE;TZID=America/New_York:20240318T090000\r\n"));
    EXPECT_THAT(text, HasSubstr("RECURRENCE-ID;TZID=America/New_York:20240325T090000\r\n"));
    // 16:00 UTC is written with a trailing Z.
    EXPECT_THAT(text, HasSubstr("DTSTART:20240704T160000Z\r\n"));

    // And reads back as it was.
    EXPECT_EQ(withoutSources(parseICalendar(text)), zoned());
}

// ---- Round trips through another calendar's events ----

// The properties of a calendar, line by line, keyed by where they stand: "series SUMMARY",
// "series VALARM2 TRIGGER", "RECURRENCE-ID;TZID=…:… DTSTART", "VTIMEZONE America/New_York
// TZOFFSETTO". Top-level properties (METHOD, PRODID) are left out.
std::map<std::string, std::multiset<std::string>> propertiesOf(const std::string& text) {
    // Joins folded lines: a line break followed by a space or tab continues the line. CRs are
    // dropped so lines end at LF.
    std::string unfolded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r')
            continue;
        // The i + 1 bound stops a final LF from indexing past the end.
        if (text[i] == '\n' && i + 1 < text.size() && (text[i + 1] == ' ' || text[i + 1] == '\t')) {
            // Consumes the LF and the one whitespace character the fold added.
            ++i;
            continue;
        }
        unfolded += text[i];
    }
    // Multisets, so repeated properties compare without regard to order while duplicates count.
    std::map<std::string, std::multiset<std::string>> properties;
    // Lines wait here until END:VEVENT, when the RECURRENCE-ID that decides their key is known.
    std::vector<std::pair<std::string, std::string>> event; // (path in the event, line)
    // "?" on entering a VTIMEZONE, the TZID once read, empty outside.
    std::string zone;
    // VALARM counter within one event, reset at each BEGIN:VEVENT.
    int alarms = 0;
    // Depth 1 is VCALENDAR, so depth >= 2 keeps only lines inside components.
    int depth = 0;
    std::string inside;
    std::istringstream lines(unfolded);
    std::string line;
    while (std::getline(lines, line)) {
        // Text before the first ';' or ':', or the whole line if neither appears.
        const std::string name = line.substr(0, line.find_first_of(";:"));
        if (line.starts_with("BEGIN:")) {
            ++depth;
            const std::string what = line.substr(6);
            if (what == "VEVENT") {
                event.clear();
                alarms = 0;
            } else if (what == "VALARM") {
                inside = "VALARM" + std::to_string(++alarms) + " ";
            } else if (what == "STANDARD" || what == "DAYLIGHT") {
                inside = what + " ";
            }
            if (what == "VTIMEZONE")
                zone = "?";
            continue;
        }
        if (line.starts_with("END:")) {
            --depth;
            const std::string what = line.substr(4);
            if (what == "VEVENT") {
                // A RECURRENCE-ID line, taken whole, becomes the key for an exception event;
                // otherwise the key is "series".
                std::string key = "series";
                for (const auto& [path, l] : event)
                    if (l.starts_with("RECURRENCE-ID"))
                        key = l;
                for (const auto& [path, l] : event)
                    properties[key + " " + path].insert(l);
            } else if (what == "VTIMEZONE") {
                zone.clear();
            }
            // Every END resets the prefix, returning to event-level or zone-level names.
            inside.clear();
            continue;
        }
        // Tested before depth, because VTIMEZONE is also at depth 2.
        if (!zone.empty()) {
            if (name == "TZID")
                zone = line.substr(5);
            // The key omits the zone name. It goes into the value, so lines from different zones
            // stay distinct.
            properties["VTIMEZONE " + inside + name].insert(zone + " " + line);
        } else if (depth >= 2) {
            event.emplace_back(inside + name, line);
        }
    }
    return properties;
}

// The keys whose lines differ.
std::set<std::string> differences(const std::string& before, const std::string& after) {
    const auto a = propertiesOf(before);
    const auto b = propertiesOf(after);
    std::set<std::string> keys;
    // A key whose lines differ, or that the second text lacks, is reported.
    for (const auto& [key, lines] : a)
        if (!b.contains(key) || b.at(key) != lines)
            keys.insert(key);
    // Keys only the second text has are added as well.
    for (const auto& [key, lines] : b)
        if (!a.contains(key))
            keys.insert(key);
    return keys;
}

struct RoundTrip {
    // Label for SCOPED_TRACE.
    const char* name;
    const char* fixture;
    // Null for no edit. Lambdas taking Appointment by value fit this type by copying the const
    // reference.
    std::function<void(AppointmentStore&, const Appointment&)> edit;
    // Expected keys reported by differences.
    std::set<std::string> changed;
};

// Noon in Berlin, the fixture's zone, is 10:00 UTC, the LAST-MODIFIED value expected below.
const LocalDateTime exportedAt = at(2024, 4, 20, 12);

TEST_F(ICalendarImport, AnEditedEventGoesOutWithOnlyWhatWasEditedChanged) {
    // Time edits and a deleted occurrence expect SEQUENCE to change; subject and reminder edits do
    // not. A moved occurrence brings a whole new exception event.
    const RoundTrip trips[] = {
        {"nothing edited", "schedule/invitation.ics", nullptr, {}},
        {"subject of an invitation",
         "schedule/invitation.ics",
         [](AppointmentStore& store, Appointment a) {
             a.subject = "Budget review (moved to Q3)";
             store.change(a);
         },
         {"series SUMMARY", "series DTSTAMP", "series LAST-MODIFIED"}},
        {"time of an invitation",
         "schedule/invitation.ics",
         [](AppointmentStore& store, Appointment a) {
             a.start = at(2024, 4, 15, 16);
             a.end = at(2024, 4, 15, 17, 30);
             store.change(a);
         },
         {"series DTSTART", "series DTEND", "series SEQUENCE", "series DTSTAMP",
          "series LAST-MODIFIED"}},
        // The first alarm is the reminder; the e-mail alarm after it stays as it was.
        {"reminder of an invitation",
         "schedule/invitation.ics",
         [](AppointmentStore& store, Appointment a) {
             a.reminderMinutes = 30;
             store.change(a);
         },
         {"series VALARM1 TRIGGER", "series DTSTAMP", "series LAST-MODIFIED"}},
        {"one occurrence of a zoned series deleted",
         "schedule/zoned_weekly_series.ics",
         [](AppointmentStore& store, const Appointment& a) {
             store.deleteOccurrence(a.uid, at(2024, 4, 1, 9));
         },
         {"series EXDATE", "series SEQUENCE", "series DTSTAMP", "series LAST-MODIFIED"}},
        {"subject of a zoned series",
         "schedule/zoned_weekly_series.ics",
         [](AppointmentStore& store, Appointment a) {
             a.subject = "Weekly sync (ops)";
             store.change(a);
         },
         {"series SUMMARY", "series DTSTAMP", "series LAST-MODIFIED"}},
        {"one occurrence of a zoned series moved",
         "schedule/zoned_weekly_series.ics",
         [](AppointmentStore& store, const Appointment& a) {
             MovedOccurrence moved{at(2024, 4, 8, 9), a};
             moved.fields.start = at(2024, 4, 9, 11);
             moved.fields.end = at(2024, 4, 9, 11, 30);
             store.moveOccurrence(a.uid, moved);
         },
         {"series DTSTAMP", "series LAST-MODIFIED",
          // The new occurrence's own event, every line of it.
          "RECURRENCE-ID;TZID=America/New_York:20240408T090000 UID",
          "RECURRENCE-ID;TZID=America/New_York:20240408T090000 DTSTAMP",
          "RECURRENCE-ID;TZID=America/New_York:20240408T090000 DTSTART",
          "RECURRENCE-ID;TZID=America/New_York:20240408T090000 DTEND",
          "RECURRENCE-ID;TZID=America/New_York:20240408T090000 SUMMARY",
          "RECURRENCE-ID;TZID=America/New_York:20240408T090000 TRANSP",
          "RECURRENCE-ID;TZID=America/New_York:20240408T090000 X-MICROSOFT-CDO-BUSYSTATUS",
          "RECURRENCE-ID;TZID=America/New_York:20240408T090000 VALARM1 ACTION",
          "RECURRENCE-ID;TZID=America/New_York:20240408T090000 VALARM1 TRIGGER",
          "RECURRENCE-ID;TZID=America/New_York:20240408T090000 VALARM1 DESCRIPTION",
          "RECURRENCE-ID;TZID=America/New_York:20240408T090000 RECURRENCE-ID"}},
        {"subject of a UTC event",
         "schedule/utc_event.ics",
         [](AppointmentStore& store, Appointment a) {
             a.subject = "Launch call (final)";
             store.change(a);
         },
         {"series SUMMARY", "series DTSTAMP", "series LAST-MODIFIED"}},
        {"time of a UTC event",
         "schedule/utc_event.ics",
         [](AppointmentStore& store, Appointment a) {
             a.start = at(2024, 5, 21, 18);
             a.end = at(2024, 5, 21, 19);
             store.change(a);
         },
         {"series DTSTART", "series DTEND", "series SEQUENCE", "series DTSTAMP",
          "series LAST-MODIFIED"}},
    };
    for (const RoundTrip& trip : trips) {
        SCOPED_TRACE(trip.name);
        // Each trip gets its own empty folder and store.
        TempFolder folder;
        AppointmentStore store(folder / "sched.db");
        store.load();
        const std::string received = readBytes(fixture(trip.fixture));
        // The fixture must import completely before its round trip is judged.
        ASSERT_TRUE(importICalendarFile(store, fixture(trip.fixture)).complete());
        ASSERT_EQ(store.appointments().size(), 1u);
        // A copy, so it still holds the imported state after the edit.
        const Appointment imported = store.appointments()[0];
        // Every property other programs wrote is kept, the empty ones aside.
        for (const auto& [key, lines] : propertiesOf(received))
            if (!(*lines.begin()).ends_with(":"))
                EXPECT_TRUE(propertiesOf(imported.source).contains(key)) << key;

        if (trip.edit)
            trip.edit(store, imported);
        const Appointment& edited = store.appointments()[0];
        const std::string sent = formatICalendar({edited}, exportedAt);
        // With no edit, the export must equal the stored source exactly.
        if (!trip.edit)
            EXPECT_EQ(sent, imported.source);
        // Measured against the imported source, so lines dropped at import do not count.
        EXPECT_EQ(differences(imported.source, sent), trip.changed);
        // Source text is cleared before comparing, since the re-read export has its own.
        EXPECT_EQ(withoutSources(parseICalendar(sent)), withoutSources({edited}));
        // Expected SEQUENCE: 3 for the invitation fixture, 1 otherwise.
        if (trip.changed.contains("series SEQUENCE"))
            EXPECT_EQ(propertiesOf(sent).at("series SEQUENCE"),
                      std::multiset<std::string>{std::string(trip.fixture).find("invitation") !=
                                                         std::string::npos
                                                     ? "SEQUENCE:3"
                                                     : "SEQUENCE:1"});
        // Any edit writes LAST-MODIFIED from exportedAt in UTC.
        if (!trip.changed.empty())
            EXPECT_EQ(propertiesOf(sent).at("series LAST-MODIFIED"),
                      std::multiset<std::string>{"LAST-MODIFIED:20240420T100000Z"});
    }
}

TEST_F(ICalendarImport, AnEditedOccurrenceKeepsItsOwnAttendeesAndARemovedOneGoes) {
    AppointmentStore store(folder_ / "sched.db");
    store.load();
    importICalendarFile(store, fixture("schedule/zoned_weekly_series.ics"));
    // The copy keeps the source text from import.
    Appointment series = store.appointments()[0];
    series.movedOccurrences[0].fields.subject = "Weekly sync with our guest";
    store.change(series);
    std::string sent = formatICalendar({store.appointments()[0]}, exportedAt);
    const std::string occurrence = "RECURRENCE-ID;TZID=America/New_York:20240325T090000";
    // Changes are confined to the exception event's subject and stamps plus the series stamps.
    EXPECT_EQ(
        differences(series.source, sent),
        (std::set<std::string>{"series DTSTAMP", "series LAST-MODIFIED", occurrence + " SUMMARY",
                               occurrence + " DTSTAMP", occurrence + " LAST-MODIFIED"}));
    // The exception event's attendee is still written.
    EXPECT_THAT(sent, HasSubstr("mailto:guest@example.org"));

    // Back to the rule's time: its own event goes, and the attendee with it.
    series.movedOccurrences.clear();
    // Clearing the moved occurrences drops the exception event from the export.
    store.change(series);
    sent = formatICalendar({store.appointments()[0]}, exportedAt);
    EXPECT_THAT(sent, Not(HasSubstr("mailto:guest@example.org")));
    EXPECT_THAT(sent, Not(HasSubstr("RECURRENCE-ID")));
    // The series' own attendee stays.
    EXPECT_THAT(sent, HasSubstr("ATTENDEE;CUTYPE=INDIVIDUAL"));
}

TEST_F(ICalendarImport, ExportedTogetherEachEventKeepsWhatItsCalendarWrote) {
    AppointmentStore store(folder_ / "sched.db");
    store.load();
    // Three fixtures from different calendars go into one store.
    for (const char* file :
         {"schedule/invitation.ics", "schedule/zoned_weekly_series.ics", "schedule/utc_event.ics"})
        importICalendarFile(store, fixture(file));
    const std::string text = formatICalendar(store.appointments(), exportedAt);
    // libical writes a list of categories one a line, which means the same.
    for (const char* kept : {"CLASS:PRIVATE", "CATEGORIES:Finance", "CATEGORIES:Planning",
                             "URL:https://meet.example.com/j/4401", "ACTION:EMAIL",
                             "mailto:guest@example.org", "X-PLANNER-TRACK:green"})
        EXPECT_THAT(text, HasSubstr(kept));
    // The combined export reads back as the stored appointments, apart from source text.
    EXPECT_EQ(withoutSources(parseICalendar(text)), withoutSources(store.appointments()));
}

} // namespace
} // namespace kelvaro
