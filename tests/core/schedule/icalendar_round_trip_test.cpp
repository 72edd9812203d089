// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/schedule/icalendar.h"
#include "icalendar_test_support.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>

namespace kelvaro {
namespace {

using testing::at;
using testing::fixture;
using ::testing::HasSubstr;
using testing::ICalendarImport;
using ::testing::Not;
using testing::readBytes;
using testing::TempFolder;
using testing::withoutSources;
using testing::zoned;

// ---- Round trips through another calendar's events ----

// The properties of a calendar, line by line, keyed by where they stand: "series SUMMARY",
// "series VALARM2 TRIGGER", "RECURRENCE-ID;TZID=…:… DTSTART", "VTIMEZONE America/New_York
// TZOFFSETTO". Top-level properties (METHOD, PRODID) are left out.
std::map<std::string, std::multiset<std::string>> propertiesOf(const std::string& text) {
    // Unfolds first. A line break followed by a space or tab continues the previous line, so a
    // property folded at 75 octets compares equal to its unfolded form. Every CR is dropped, so
    // lines end at LF alone.
    std::string unfolded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r')
            continue;
        // The i + 1 bound keeps a final LF from reading past the end of the text.
        if (text[i] == '\n' && i + 1 < text.size() && (text[i + 1] == ' ' || text[i + 1] == '\t')) {
            // Skips the LF and exactly one following space or tab, the single whitespace character
            // that folding inserts.
            ++i;
            continue;
        }
        unfolded += text[i];
    }
    // A multiset per key, so repeated properties such as ATTENDEE or CATEGORIES compare regardless
    // of order while duplicates still count.
    std::map<std::string, std::multiset<std::string>> properties;
    // Buffered until END:VEVENT, because the key depends on a RECURRENCE-ID line that may appear
    // anywhere in the event.
    std::vector<std::pair<std::string, std::string>> event; // (path in the event, line)
    // Non-empty only inside a VTIMEZONE: "?" until its TZID line is read, then the zone's name.
    std::string zone;
    // Numbers VALARMs in order within one event, so the first alarm is always VALARM1.
    int alarms = 0;
    // VCALENDAR sits at depth 1 and VEVENT or VTIMEZONE at depth 2. depth >= 2 therefore drops
    // top-level properties.
    int depth = 0;
    // Prefix naming the subcomponent a line belongs to, or empty at event level.
    std::string inside;
    std::istringstream lines(unfolded);
    std::string line;
    while (std::getline(lines, line)) {
        // Property name up to the first ';' or ':'. With neither present, npos takes the whole
        // line.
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
            // Marks the VTIMEZONE's lines as zone lines even before its TZID line gives the name.
            if (what == "VTIMEZONE")
                zone = "?";
            continue;
        }
        if (line.starts_with("END:")) {
            --depth;
            const std::string what = line.substr(4);
            if (what == "VEVENT") {
                // Each exception event is keyed by its whole RECURRENCE-ID line, original start
                // and TZID included. Events without one all fall under "series".
                std::string key = "series";
                for (const auto& [path, l] : event)
                    if (l.starts_with("RECURRENCE-ID"))
                        key = l;
                for (const auto& [path, l] : event)
                    properties[key + " " + path].insert(l);
            } else if (what == "VTIMEZONE") {
                zone.clear();
            }
            // Any END clears the prefix. Closing a VALARM, STANDARD or DAYLIGHT therefore returns
            // to top-level naming for the lines after it.
            inside.clear();
            continue;
        }
        // Checked before depth, since VTIMEZONE is also at depth 2 and its lines would otherwise
        // join the event buffer.
        if (!zone.empty()) {
            if (name == "TZID")
                zone = line.substr(5);
            // The key holds no zone name. The value is prefixed with it, so the same property from
            // two zones stays distinct.
            properties["VTIMEZONE " + inside + name].insert(zone + " " + line);
        } else if (depth >= 2) {
            event.emplace_back(inside + name, line);
        }
    }
    return properties;
}

// The keys whose lines differ.
std::set<std::string> differences(const std::string& before, const std::string& after) {
    // Both texts are reduced to keyed properties, so folding and line order do not count as
    // differences.
    const auto a = propertiesOf(before);
    const auto b = propertiesOf(after);
    std::set<std::string> keys;
    // A key whose lines changed, or which is missing from the second text, is reported.
    for (const auto& [key, lines] : a)
        if (!b.contains(key) || b.at(key) != lines)
            keys.insert(key);
    // Keys present in both were compared above; only keys new in the second text are added here.
    for (const auto& [key, lines] : b)
        if (!a.contains(key))
            keys.insert(key);
    return keys;
}

struct RoundTrip {
    // Label shown by SCOPED_TRACE.
    const char* name;
    const char* fixture;
    // Null means export without edits. A lambda taking Appointment by value still fits this type:
    // it copies the const reference, so it can change the copy and hand it to the store.
    std::function<void(AppointmentStore&, const Appointment&)> edit;
    // Keys that differences must report between the imported source and the export.
    std::set<std::string> changed;
};

// Fixed export time, so DTSTAMP and LAST-MODIFIED are predictable. The expected LAST-MODIFIED is
// this noon expressed in UTC, two hours earlier.
const LocalDateTime exportedAt = at(2024, 4, 20, 12);

TEST_F(ICalendarImport, AnEditedEventGoesOutWithOnlyWhatWasEditedChanged) {
    // Subject and reminder edits leave SEQUENCE as it was, while time edits and a deleted
    // occurrence change it. Moving one occurrence adds an exception event whose every line is new,
    // while the series itself only gets new stamps.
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
        // A fresh folder per trip, so each import starts from an empty store.
        TempFolder folder;
        AppointmentStore store(folder / "sched.db");
        store.load();
        const std::string received = readBytes(fixture(trip.fixture));
        // The import must report itself complete for the comparisons below to mean anything.
        ASSERT_TRUE(importICalendarFile(store, fixture(trip.fixture)).complete());
        ASSERT_EQ(store.appointments().size(), 1u);
        // Held by value, so it keeps the imported state after the edit replaces the stored
        // appointment.
        const Appointment imported = store.appointments()[0];
        // Every property other programs wrote is kept, the empty ones aside.
        for (const auto& [key, lines] : propertiesOf(received))
            if (!(*lines.begin()).ends_with(":"))
                EXPECT_TRUE(propertiesOf(imported.source).contains(key)) << key;

        // The edit receives the copy taken right after import.
        if (trip.edit)
            trip.edit(store, imported);
        // Read back from the store, so the export reflects what the store kept.
        const Appointment& edited = store.appointments()[0];
        const std::string sent = formatICalendar({edited}, exportedAt);
        if (!trip.edit)
            EXPECT_EQ(sent, imported.source);
        // Compared with the imported source rather than the fixture, so lines dropped on import,
        // such as empty values, do not count as edits.
        EXPECT_EQ(differences(imported.source, sent), trip.changed);
        // Sources are cleared on both sides because the re-parsed export carries source text of
        // its own.
        EXPECT_EQ(withoutSources(parseICalendar(sent)), withoutSources({edited}));
        // The expected number depends on the fixture: 3 for the invitation, 1 for the other two
        // files.
        if (trip.changed.contains("series SEQUENCE"))
            EXPECT_EQ(propertiesOf(sent).at("series SEQUENCE"),
                      std::multiset<std::string>{std::string(trip.fixture).find("invitation") !=
                                                         std::string::npos
                                                     ? "SEQUENCE:3"
                                                     : "SEQUENCE:1"});
        // Any edit stamps LAST-MODIFIED from exportedAt, written in UTC.
        if (!trip.changed.empty())
            EXPECT_EQ(propertiesOf(sent).at("series LAST-MODIFIED"),
                      std::multiset<std::string>{"LAST-MODIFIED:20240420T100000Z"});
    }
}

TEST_F(ICalendarImport, AnEditedOccurrenceKeepsItsOwnAttendeesAndARemovedOneGoes) {
    AppointmentStore store(folder_ / "sched.db");
    store.load();
    importICalendarFile(store, fixture("schedule/zoned_weekly_series.ics"));
    // A copy whose source is still the text as imported.
    Appointment series = store.appointments()[0];
    series.movedOccurrences[0].fields.subject = "Weekly sync with our guest";
    // Only the moved occurrence's subject changes; the series fields stay as imported.
    store.change(series);
    std::string sent = formatICalendar({store.appointments()[0]}, exportedAt);
    const std::string occurrence = "RECURRENCE-ID;TZID=America/New_York:20240325T090000";
    // Only the exception event's SUMMARY and stamps change, plus the series stamps. SEQUENCE
    // stays, since no time moved.
    EXPECT_EQ(
        differences(series.source, sent),
        (std::set<std::string>{"series DTSTAMP", "series LAST-MODIFIED", occurrence + " SUMMARY",
                               occurrence + " DTSTAMP", occurrence + " LAST-MODIFIED"}));
    // The attendee written on that exception event survives the edit.
    EXPECT_THAT(sent, HasSubstr("mailto:guest@example.org"));

    // Back to the rule's time: its own event goes, and the attendee with it.
    series.movedOccurrences.clear();
    // With no moved occurrences left, the exception event for 25 March is no longer written.
    store.change(series);
    sent = formatICalendar({store.appointments()[0]}, exportedAt);
    // The guest belonged only to the exception event, so the guest goes with it.
    EXPECT_THAT(sent, Not(HasSubstr("mailto:guest@example.org")));
    EXPECT_THAT(sent, Not(HasSubstr("RECURRENCE-ID")));
    // The series' own attendee line is still written.
    EXPECT_THAT(sent, HasSubstr("ATTENDEE;CUTYPE=INDIVIDUAL"));
}

TEST_F(ICalendarImport, ExportedTogetherEachEventKeepsWhatItsCalendarWrote) {
    AppointmentStore store(folder_ / "sched.db");
    store.load();
    // Three files from different calendars land in one store.
    for (const char* file :
         {"schedule/invitation.ics", "schedule/zoned_weekly_series.ics", "schedule/utc_event.ics"})
        importICalendarFile(store, fixture(file));
    // A single calendar holding all three events.
    const std::string text = formatICalendar(store.appointments(), exportedAt);
    // libical writes a list of categories one a line, which means the same.
    for (const char* kept : {"CLASS:PRIVATE", "CATEGORIES:Finance", "CATEGORIES:Planning",
                             "URL:https://meet.example.com/j/4401", "ACTION:EMAIL",
                             "mailto:guest@example.org", "X-PLANNER-TRACK:green"})
        EXPECT_THAT(text, HasSubstr(kept));
    // Read back, the combined export gives the stored appointments apart from their source text.
    EXPECT_EQ(withoutSources(parseICalendar(text)), withoutSources(store.appointments()));
}

} // namespace
} // namespace kelvaro
