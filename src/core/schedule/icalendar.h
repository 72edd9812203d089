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
// reminder, and all-day events as dates. Times in a named zone or in UTC become the local
// time of the process's zone; floating times stay as they are. A series in another zone is
// expanded on the local clock from its converted start. Throws an Error saying what is wrong
// when the text is not well-formed iCalendar or an event is unusable (no start, an end
// before it...); nothing is returned then.
std::vector<Appointment> parseICalendar(std::string_view text);

// Every appointment as one VCALENDAR (PRODID, VERSION:2.0; UID, DTSTAMP and floating local
// times on each VEVENT), with CR LF line ends and folded lines. `now` stamps the events.
std::string formatICalendar(const std::vector<Appointment>& appointments, const LocalDateTime& now);

// What an import did, event by event.
struct ImportReport {
    // Added, and left out because the store holds their UID already.
    ImportCounts counts;
    // One line per event that could not be imported, naming it and saying why in Kelvaro's
    // words ("\"Team lunch\": DTSTART is not a date").
    std::vector<std::string> refused;
    // Events imported with a caveat, one line each ("\"Call\": the time zone \"Mars/Base\"
    // is unknown; read as UTC").
    std::vector<std::string> notes;

    // Everything readable was imported and nothing refused.
    bool complete() const { return refused.empty(); }
};

// One paragraph for the user: "12 imported, 2 refused: "Team lunch": DTSTART is not a
// date; …", with those already here and the caveats.
std::string importSummary(const ImportReport& report);

// Reads the file and adds its events to the store in one transaction, leaving out those
// whose UID the store holds. A file that cannot be read, or is not iCalendar at all, throws
// an Error naming it, and nothing is added.
ImportReport importICalendarFile(AppointmentStore& store, const std::filesystem::path& file);

// Writes every appointment of the store to the file, replacing it atomically.
void exportICalendarFile(const AppointmentStore& store, const std::filesystem::path& file,
                         const LocalDateTime& now);

} // namespace kelvaro
