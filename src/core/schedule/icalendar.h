// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/schedule/appointment.h"
#include "core/schedule/appointment_store.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kelvaro {

// The appointments of iCalendar text (RFC 5545): every VEVENT, with its RRULE, EXDATEs,
// its occurrences given their own VEVENT by RECURRENCE-ID, its first VALARM as the
// reminder, and all-day events as dates. Times stay on the wall clock of the zone they were
// written in (see Appointment::timeZone): a TZID the system knows, or one the file defines
// in a VTIMEZONE, or one of the names other programs write for a known zone; UTC; or
// floating. An event's other times (its end, exceptions, occurrences written in another
// zone) are read on its start's clock. Each appointment keeps its event as received in
// `source`.
struct ParsedCalendar {
    std::vector<Appointment> appointments;
    // One line per event that could not be read, naming it and saying why.
    std::vector<std::string> refused;
    // One line per event read with a caveat (an unknown zone read as UTC).
    std::vector<std::string> notes;
};

// Reads event by event: what can be read is returned, the rest is named in `refused`. Tasks
// and journal entries are left out silently. Throws an Error only when the text is no
// iCalendar at all (no VCALENDAR).
ParsedCalendar readICalendar(std::string_view text);

// All or nothing: the appointments of readICalendar, or an Error naming the first event that
// could not be read.
std::vector<Appointment> parseICalendar(std::string_view text);

// Every appointment as one VCALENDAR, with CR LF line ends and folded lines. Times carry
// their zone: a TZID with one VTIMEZONE per zone used, UTC as UTC, floating as floating.
// An appointment with a source goes out as that source with only what changed since
// patched in (its SEQUENCE counted up when the time or the rule changed, DTSTAMP and
// LAST-MODIFIED set to `now`), so what other programs wrote into it is kept; one alone,
// unchanged, goes out exactly as its source. `now` is on the user's clock.
std::string formatICalendar(const std::vector<Appointment>& appointments, const LocalDateTime& now);

// What an import did, event by event.
struct ImportReport {
    // Added, and left out because the store holds their UID already.
    ImportCounts counts;
    // One line per event that could not be imported, naming it and saying why in Kelvaro's
    // words ("\"Team lunch\": DTSTART is not a date").
    std::vector<std::string> refused;
    // Events imported with a caveat, one line each ("\"Call\": the time zone \"Mars/Base\"
    // is unknown; its times are read as UTC").
    std::vector<std::string> notes;

    // Everything readable was imported and nothing refused.
    bool complete() const { return refused.empty(); }
};

// One paragraph for the user: "12 imported, 2 refused: "Team lunch": DTSTART is not a
// date; …", with those already here and the caveats.
std::string importSummary(const ImportReport& report);

// Reads the file and adds the events that can be stored in one transaction, leaving out
// those whose UID the store holds; the report names every event refused. A file that cannot
// be read, or is not iCalendar at all, throws an Error naming it, and nothing is added.
ImportReport importICalendarFile(AppointmentStore& store, const std::filesystem::path& file);

// Writes every appointment of the store to the file, replacing it atomically.
void exportICalendarFile(const AppointmentStore& store, const std::filesystem::path& file,
                         const LocalDateTime& now);

} // namespace kelvaro
