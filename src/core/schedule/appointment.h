// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/clock.h"

#include <string>
#include <vector>

namespace kelvaro {

// How an appointment shows the user's time to others.
enum class ShowTimeAs { Free, Tentative, Busy, OutOfOffice };

// What the appointment dialog edits. Times are wall-clock times to the minute (seconds are
// always 0) in the zone of their appointment (see Appointment::timeZone): an appointment at
// 09:00 stays at 09:00 of its zone whatever that zone's offset does.
// An all-day appointment has midnights only, and its end is the day after its last day
// (one all-day day: end = start + 1 day), as iCalendar counts it.
struct AppointmentFields {
    std::string subject;
    std::string location;
    int label = 0; // a colour category by index; 0 is none
    LocalDateTime start;
    LocalDateTime end;
    bool allDay = false;
    ShowTimeAs showTimeAs = ShowTimeAs::Busy;
    bool reminder = false;
    int reminderMinutes = 15; // how long before the start the reminder falls due
    std::string message;

    bool operator==(const AppointmentFields&) const = default;
};

// One occurrence of a series that was given another time or other details. It keeps the
// start the rule gave it, which is how it is found again (iCalendar's RECURRENCE-ID).
struct MovedOccurrence {
    LocalDateTime originalStart;
    AppointmentFields fields;

    bool operator==(const MovedOccurrence&) const = default;
};

struct Appointment : AppointmentFields {
    // Stable and unique, kept across export and import (iCalendar's UID).
    std::string uid;
    // An RFC 5545 RRULE value ("FREQ=WEEKLY;BYDAY=MO"), empty when it does not recur. Kept
    // as text so a rule from another program that the recurrence dialog cannot show is
    // still kept and expanded exactly; see recurrence.h for the dialog's own type.
    std::string rule;
    // The original starts of occurrences removed from the series (iCalendar's EXDATE).
    std::vector<LocalDateTime> deletedOccurrences;
    std::vector<MovedOccurrence> movedOccurrences;
    // The zone whose wall clock its times (exceptions included) are read on, and its rule
    // expanded on: empty for floating times (the same wall time wherever the user is),
    // "UTC", or a zone name (iCalendar's TZID, "Europe/Berlin"). Occurrences are shown in
    // the user's zone.
    std::string timeZone;
    // The VTIMEZONE component that defines timeZone when the system's zone database does
    // not know that name; empty otherwise.
    std::string zoneDefinition;
    // The event as the calendar it came from wrote it (a VCALENDAR holding its VEVENTs, the
    // series and its overrides), or as it was last sent to the server; empty for one made
    // here and never sent. What Kelvaro does not edit (attendees, categories, further
    // alarms, other programs' properties) lives on in it: an export or a sync patches what
    // changed into it.
    std::string source;

    bool recurs() const { return !rule.empty(); }
    bool operator==(const Appointment&) const = default;
};

// Names one occurrence for as long as the series exists: its series and the start the rule
// gave it, unchanged when the occurrence is moved.
struct OccurrenceKey {
    std::string uid;
    LocalDateTime originalStart;

    bool operator==(const OccurrenceKey&) const = default;
    bool operator<(const OccurrenceKey& other) const {
        if (uid != other.uid)
            return uid < other.uid;
        return (originalStart <=> other.originalStart) < 0;
    }
};

// One appointment on the calendar: a single appointment, or one occurrence of a series with
// its exceptions applied.
struct Occurrence {
    OccurrenceKey key;
    AppointmentFields fields; // this occurrence's own start and end
    bool recurring = false;
    bool moved = false;

    bool operator==(const Occurrence&) const = default;
};

} // namespace kelvaro
