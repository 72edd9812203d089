// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/schedule/icalendar.h"
#include "core/schedule/recurrence.h"
#include "icalendar_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <libical/ical.h>
#include <memory>
#include <sstream>

namespace kelvaro {
namespace {

using testing::appointment;
using testing::at;
using ::testing::HasSubstr;
using testing::ScopedZone;
using ::testing::StartsWith;
using testing::TempFolder;
using testing::withoutSources;
using testing::zoned;

// Every kind of appointment the store holds.
std::vector<Appointment> variety() {
    // The semicolon, quotes and commas in the subject must be escaped in iCalendar text and come
    // back unchanged.
    Appointment series =
        appointment("series@example.com", "Team review; \"weekly\", with, commas",
                    at(2024, 3, 4, 9, 30), at(2024, 3, 4, 10, 45), "FREQ=WEEKLY;COUNT=10;BYDAY=MO");
    // The backslash must also be escaped and read back as a single backslash.
    series.location = "Room 4350\\north";
    series.label = 7;
    series.showTimeAs = ShowTimeAs::Tentative;
    series.reminder = true;
    series.reminderMinutes = 25;
    // Long enough, with multi-byte characters in it, to be folded more than once at 75 octets.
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

    // A yearly rule in the lunar calendar on month 8, day 15, built as a Recurrence and turned
    // into rule text by toRule.
    Recurrence midAutumn;
    midAutumn.frequency = Recurrence::Frequency::LunarYearly;
    midAutumn.month = 8;
    midAutumn.dayOfMonth = 15;
    Appointment lunar = appointment("moon", "Mid-Autumn", at(2024, 9, 17), at(2024, 9, 18),
                                    toRule(midAutumn, true));
    lunar.allDay = true;
    // One occurrence of the lunar series, in 2025, is deleted.
    lunar.deletedOccurrences = {at(2025, 10, 6)};

    // Zero length, an empty subject and a reminder right at the start are edge values that must
    // still survive export.
    Appointment call = appointment("call", "", at(2024, 5, 1, 12), at(2024, 5, 1, 12));
    call.reminder = true;
    call.reminderMinutes = 0;
    return {series, holiday, lunar, call};
}

TEST(ICalendarExport, ImportedIntoAnEmptyStoreGivesTheSameAppointments) {
    // ScopedZone sets the local zone for this test, so the stamp time is read as Tokyo time.
    ScopedZone tokyo("Asia/Tokyo");
    const std::string text = formatICalendar(variety(), at(2024, 6, 1, 12));
    // withoutSources clears the source text that parsing fills in, so only the fields are
    // compared.
    EXPECT_EQ(withoutSources(parseICalendar(text)), variety());

    TempFolder folder;
    AppointmentStore store(folder / "sched.db");
    store.load();
    // All four are new to an empty store, which gives 4 added and none skipped.
    EXPECT_EQ(store.importAppointments(parseICalendar(text)), (ImportCounts{4, 0}));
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
    // All-day dates are written as DATE values, with no time.
    EXPECT_THAT(text, HasSubstr("\r\nDTSTART;VALUE=DATE:20240701\r\n"));
    // Appointments without a zone are written as floating local times, with neither Z nor TZID.
    EXPECT_THAT(text, HasSubstr("\r\nDTSTART:20240304T093000\r\n"));
    EXPECT_THAT(text, HasSubstr("\r\nRECURRENCE-ID:20240318T093000\r\n"));
    EXPECT_THAT(text, HasSubstr("\r\nEXDATE:20240311T093000\r\n"));
    // A reminder 25 minutes before the start becomes a negative duration.
    EXPECT_THAT(text, HasSubstr("\r\nTRIGGER:-PT25M\r\n"));
    std::istringstream lines(text);
    std::string line;
    std::size_t events = 0;
    std::size_t stamps = 0;
    // getline splits at LF, so every line left must end in CR. Without that CR, a line may be at
    // most 75 octets after folding.
    while (std::getline(lines, line)) {
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line.back(), '\r') << "every line ends in CR LF";
        EXPECT_LE(line.size() - 1, 75u) << line;
        events += line == "BEGIN:VEVENT\r";
        stamps += line.starts_with("DTSTAMP:");
    }
    EXPECT_EQ(events, 5u); // four appointments and one moved occurrence
    // Each VEVENT, the moved occurrence's included, carries exactly one DTSTAMP.
    EXPECT_EQ(stamps, events);
}

// ---- Export with zones ----

struct ComponentFree {
    // Deleter that lets unique_ptr free the parsed component tree.
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};

// Returns the property's TZID parameter, or "" when it has none, as with UTC and floating times.
std::string tzidOf(icalproperty* property) {
    icalparameter* parameter = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    return parameter == nullptr ? "" : icalparameter_get_tzid(parameter);
}

TEST(ICalendarExport, NamesEachZoneAndDefinesItOnce) {
    ScopedZone tokyo("Asia/Tokyo");
    const std::string text = formatICalendar(zoned(), at(2024, 6, 1, 12));
    // Parsing with libical shows that the text is well formed and also gives access to its parts.
    std::unique_ptr<icalcomponent, ComponentFree> calendar(icalparser_parse_string(text.c_str()));
    ASSERT_TRUE(calendar);

    // Counts each VTIMEZONE by its TZID, because every zone in use must be defined exactly once.
    std::map<std::string, int> definitions;
    for (icalcomponent* zone =
             icalcomponent_get_first_component(calendar.get(), ICAL_VTIMEZONE_COMPONENT);
         zone != nullptr;
         zone = icalcomponent_get_next_component(calendar.get(), ICAL_VTIMEZONE_COMPONENT))
        ++definitions[icalproperty_get_tzid(
            icalcomponent_get_first_property(zone, ICAL_TZID_PROPERTY))];
    EXPECT_EQ(definitions, (std::map<std::string, int>{
                               {"America/New_York", 1}, {"Europe/Berlin", 1}, {"Island Time", 1}}));

    // The zone every time of each event is written in; "Z" for UTC.
    std::map<std::string, std::set<std::string>> zonesOf;
    // Events that share a uid, such as a series and its moved occurrence, add to the same set. A
    // set with one zone per uid therefore shows that exceptions use the series' zone.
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
                // A time ending in Z is UTC; otherwise its zone is its TZID, or "" when the time
                // is floating.
                zonesOf[uid].insert(line.find("Z\r\n") != std::string::npos ? "Z" : tzidOf(p));
            }
    }
    EXPECT_EQ(zonesOf.at("berlin"), std::set<std::string>{"Europe/Berlin"});
    EXPECT_EQ(zonesOf.at("weekly"), std::set<std::string>{"America/New_York"});
    EXPECT_EQ(zonesOf.at("island"), std::set<std::string>{"Island Time"});
    EXPECT_EQ(zonesOf.at("utc"), std::set<std::string>{"Z"});
    // Floating times carry neither Z nor TZID.
    EXPECT_EQ(zonesOf.at("floating"), std::set<std::string>{""});
    // 09:00 in New York's summer time is 13:00 UTC.
    EXPECT_THAT(text, HasSubstr("RRULE:FREQ=WEEKLY;UNTIL=20240415T130000Z\r\n"));
    // Exceptions are written in the series' zone, not in UTC.
    EXPECT_THAT(text, HasSubstr("EXDATE;TZID=America/New_York:20240318T090000\r\n"));
    EXPECT_THAT(text, HasSubstr("RECURRENCE-ID;TZID=America/New_York:20240325T090000\r\n"));
    // An event kept in UTC is written with Z rather than with a TZID.
    EXPECT_THAT(text, HasSubstr("DTSTART:20240704T160000Z\r\n"));

    // And reads back as it was.
    EXPECT_EQ(withoutSources(parseICalendar(text)), zoned());
}

} // namespace
} // namespace kelvaro
