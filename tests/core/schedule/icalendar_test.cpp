// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/error.h"
#include "core/schedule/icalendar.h"
#include "core/schedule/occurrences.h"
#include "core/schedule/recurrence.h"
#include "schedule_test_support.h"
#include "support/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>

namespace kelvaro {
namespace {

using testing::appointment;
using testing::at;
using testing::fixture;
using ::testing::HasSubstr;
using testing::readBytes;
using testing::ScopedZone;
using ::testing::StartsWith;
using testing::TempFolder;

std::map<std::string, Appointment> byUid(const std::vector<Appointment>& appointments) {
    std::map<std::string, Appointment> map;
    for (const Appointment& a : appointments)
        map.emplace(a.uid, a);
    return map;
}

class ICalendarImport : public ::testing::Test {
protected:
    ScopedZone berlin_{"Europe/Berlin"};
    TempFolder folder_;
};

TEST_F(ICalendarImport, ReadsTheExamplesOfTheStandardOnTheLocalClock) {
    const auto events = byUid(parseICalendar(readBytes(fixture("schedule/rfc5545_examples.ics"))));
    ASSERT_EQ(events.size(), 5u);

    // UTC, in Berlin's summer time.
    const Appointment& conference = events.at("uid1@example.com");
    EXPECT_EQ(conference.subject, "Networld+Interop Conference");
    EXPECT_EQ(conference.start, at(1996, 9, 18, 16, 30));
    EXPECT_EQ(conference.end, at(1996, 9, 21, 0, 0));
    EXPECT_EQ(conference.message, "Networld+Interop Conference and Exhibit\nAtlanta World "
                                  "Congress Center\nAtlanta, Georgia");
    EXPECT_EQ(conference.showTimeAs, ShowTimeAs::Busy);
    EXPECT_FALSE(conference.reminder);

    // New York's winter time by the file's own VTIMEZONE: 13:30 UTC, 14:30 in Berlin.
    const Appointment& review = events.at("guid-1.example.com");
    EXPECT_EQ(review.start, at(1998, 3, 12, 14, 30));
    EXPECT_EQ(review.end, at(1998, 3, 12, 15, 30));
    EXPECT_EQ(review.location, "1CP Conference Room 4350");

    const Appointment& anniversary = events.at("19970901T130000Z-123403@example.com");
    EXPECT_TRUE(anniversary.allDay);
    EXPECT_EQ(anniversary.start, at(1997, 11, 2));
    EXPECT_EQ(anniversary.end, at(1997, 11, 3));
    EXPECT_EQ(anniversary.rule, "FREQ=YEARLY");
    EXPECT_EQ(anniversary.showTimeAs, ShowTimeAs::Free);

    const Appointment& festival = events.at("20070423T123432Z-541111@example.com");
    EXPECT_TRUE(festival.allDay);
    EXPECT_EQ(festival.start, at(2007, 6, 28));
    EXPECT_EQ(festival.end, at(2007, 7, 9));

    // The first alarm counts; DURATION gives the end.
    const Appointment& breakfast = events.at("19970317T133000Z-breakfast@example.com");
    EXPECT_EQ(breakfast.start, at(1997, 3, 17, 14, 30));
    EXPECT_EQ(breakfast.end, at(1997, 3, 17, 15, 30));
    EXPECT_TRUE(breakfast.reminder);
    EXPECT_EQ(breakfast.reminderMinutes, 30);
}

TEST_F(ICalendarImport, ASeriesKeepsItsDeletedCancelledAndMovedOccurrences) {
    const auto events =
        byUid(parseICalendar(readBytes(fixture("schedule/weekly_with_exceptions.ics"))));
    ASSERT_EQ(events.size(), 2u);
    // 09:00 in New York is 15:00 in Berlin; both change their clocks on 26 October 1997.
    const Appointment& weekly = events.at("weekly-10@example.com");
    EXPECT_EQ(weekly.start, at(1997, 9, 2, 15));
    EXPECT_EQ(weekly.rule, "FREQ=WEEKLY;COUNT=10");
    EXPECT_EQ(weekly.deletedOccurrences, (std::vector{at(1997, 9, 9, 15), at(1997, 9, 23, 15)}));
    ASSERT_EQ(weekly.movedOccurrences.size(), 1u);
    const MovedOccurrence& moved = weekly.movedOccurrences[0];
    EXPECT_EQ(moved.originalStart, at(1997, 9, 16, 15));
    EXPECT_EQ(moved.fields.start, at(1997, 9, 17, 16));
    EXPECT_EQ(moved.fields.end, at(1997, 9, 17, 17, 30));
    EXPECT_EQ(moved.fields.subject, "Weekly for 10 occurrences (moved)");
    const auto occurrences = occurrencesBetween({weekly}, at(1997, 9, 1), at(1998, 1, 1));
    ASSERT_EQ(occurrences.size(), 8u);
    EXPECT_EQ(occurrences.back().fields.start, at(1997, 11, 4, 15));

    // UNTIL at midnight UTC is 01:00 in Berlin: the 24th's 09:00 is past it.
    const Appointment& daily = events.at("until-utc@example.com");
    EXPECT_EQ(daily.rule, "FREQ=DAILY;UNTIL=19971224T010000");
    const auto days = occurrencesBetween({daily}, at(1997, 12, 20), at(1998, 1, 1));
    ASSERT_FALSE(days.empty());
    EXPECT_EQ(days.back().fields.start, at(1997, 12, 23, 9));
}

TEST_F(ICalendarImport, AFileIntoTheStoreSkipsTheUidsItHolds) {
    AppointmentStore store(folder_ / "sched.db");
    store.load();
    const auto file = fixture("schedule/rfc5545_examples.ics");
    EXPECT_EQ(importICalendarFile(store, file).counts, (ImportCounts{5, 0}));
    EXPECT_EQ(importICalendarFile(store, fixture("schedule/weekly_with_exceptions.ics")).counts,
              (ImportCounts{2, 0}));
    EXPECT_EQ(importICalendarFile(store, file).counts, (ImportCounts{0, 5}));
    EXPECT_EQ(store.appointments().size(), 7u);
}

TEST_F(ICalendarImport, AMalformedFileIsNamedAndImportsNothing) {
    AppointmentStore store(folder_ / "sched.db");
    store.load();
    const std::string file = fixture("schedule/malformed.ics");
    try {
        importICalendarFile(store, file);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_THAT(e.what(), StartsWith("Cannot import file \"" + file + "\". "));
    }
    EXPECT_TRUE(store.appointments().empty());
    AppointmentStore reopened(folder_ / "sched.db");
    reopened.load();
    EXPECT_TRUE(reopened.appointments().empty());
}

TEST(ICalendarText, WhatIsNoCalendarIsAnError) {
    for (const char* text :
         {"", "hello", "BEGIN:VEVENT\r\nDTSTART:19970902T090000\r\nEND:VEVENT\r\n",
          // An event without a start.
          "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:x\r\nSUMMARY:When?\r\n"
          "END:VEVENT\r\nEND:VCALENDAR\r\n"})
        EXPECT_THROW(parseICalendar(text), Error) << text;
}

// Every kind of appointment the store holds.
std::vector<Appointment> variety() {
    Appointment series =
        appointment("series@example.com", "Team review; \"weekly\", with, commas",
                    at(2024, 3, 4, 9, 30), at(2024, 3, 4, 10, 45), "FREQ=WEEKLY;COUNT=10;BYDAY=MO");
    series.location = "Room 4350\\north";
    series.label = 7;
    series.showTimeAs = ShowTimeAs::Tentative;
    series.reminder = true;
    series.reminderMinutes = 25;
    series.message = "Agenda:\n1. numbers\n2. 数字 — a line long enough to be folded by the writer "
                     "at seventy-five octets, and then some more to fold twice over.";
    series.deletedOccurrences = {at(2024, 3, 11, 9, 30)};
    MovedOccurrence moved{at(2024, 3, 18, 9, 30), series};
    moved.fields.start = at(2024, 3, 19, 14);
    moved.fields.end = at(2024, 3, 19, 15);
    moved.fields.subject = "Team review (moved)";
    moved.fields.showTimeAs = ShowTimeAs::OutOfOffice;
    moved.fields.reminder = false;
    // Emptied for this occurrence: must not come back as the series' values.
    moved.fields.location.clear();
    moved.fields.message.clear();
    moved.fields.label = 0;
    series.movedOccurrences = {moved};

    Appointment holiday = appointment("holiday", "Holiday", at(2024, 7, 1), at(2024, 7, 15));
    holiday.allDay = true;
    holiday.showTimeAs = ShowTimeAs::Free;

    Recurrence midAutumn;
    midAutumn.frequency = Recurrence::Frequency::LunarYearly;
    midAutumn.month = 8;
    midAutumn.dayOfMonth = 15;
    Appointment lunar = appointment("moon", "Mid-Autumn", at(2024, 9, 17), at(2024, 9, 18),
                                    toRule(midAutumn, true));
    lunar.allDay = true;
    lunar.deletedOccurrences = {at(2025, 10, 6)};

    Appointment call = appointment("call", "", at(2024, 5, 1, 12), at(2024, 5, 1, 12));
    call.reminder = true;
    call.reminderMinutes = 0;
    return {series, holiday, lunar, call};
}

TEST(ICalendarExport, ImportedIntoAnEmptyStoreGivesTheSameAppointments) {
    ScopedZone tokyo("Asia/Tokyo");
    const std::string text = formatICalendar(variety(), at(2024, 6, 1, 12));
    EXPECT_EQ(parseICalendar(text), variety());

    TempFolder folder;
    AppointmentStore store(folder / "sched.db");
    store.load();
    EXPECT_EQ(store.importAppointments(parseICalendar(text)), (ImportCounts{4, 0}));
    AppointmentStore reopened(folder / "sched.db");
    reopened.load();
    EXPECT_EQ(reopened.appointments(), variety());
}

TEST(ICalendarExport, IsAConformingCalendar) {
    ScopedZone tokyo("Asia/Tokyo");
    const std::string text = formatICalendar(variety(), at(2024, 6, 1, 12));
    EXPECT_THAT(text, StartsWith("BEGIN:VCALENDAR\r\n"));
    EXPECT_THAT(text, HasSubstr("\r\nPRODID:-//Ostrafen//Kelvaro 2.0//EN\r\n"));
    EXPECT_THAT(text, HasSubstr("\r\nVERSION:2.0\r\n"));
    // Noon in Tokyo is 03:00 UTC.
    EXPECT_THAT(text, HasSubstr("\r\nDTSTAMP:20240601T030000Z\r\n"));
    EXPECT_THAT(text, HasSubstr("\r\nDTSTART;VALUE=DATE:20240701\r\n"));
    EXPECT_THAT(text, HasSubstr("\r\nDTSTART:20240304T093000\r\n"));
    EXPECT_THAT(text, HasSubstr("\r\nRECURRENCE-ID:20240318T093000\r\n"));
    EXPECT_THAT(text, HasSubstr("\r\nEXDATE:20240311T093000\r\n"));
    EXPECT_THAT(text, HasSubstr("\r\nTRIGGER:-PT25M\r\n"));
    std::istringstream lines(text);
    std::string line;
    std::size_t events = 0;
    std::size_t stamps = 0;
    while (std::getline(lines, line)) {
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line.back(), '\r') << "every line ends in CR LF";
        EXPECT_LE(line.size() - 1, 75u) << line;
        events += line == "BEGIN:VEVENT\r";
        stamps += line.starts_with("DTSTAMP:");
    }
    EXPECT_EQ(events, 5u); // four appointments and one moved occurrence
    EXPECT_EQ(stamps, events);
}

} // namespace
} // namespace kelvaro
