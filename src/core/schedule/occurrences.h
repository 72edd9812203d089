// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/schedule/appointment.h"

#include <optional>
#include <vector>

namespace kelvaro {

// The occurrences of the appointments that overlap [from, to): series expanded, deleted
// occurrences left out, moved ones at their new time. An occurrence overlaps when it starts
// before `to` and ends after `from`; one without length when it starts in the range.
// Ordered by start, then by series.
std::vector<Occurrence> occurrencesBetween(const std::vector<Appointment>& appointments,
                                           const LocalDateTime& from, const LocalDateTime& to);

// The occurrences of one appointment that overlap [from, to), in no order: what
// occurrencesBetween gathers from each appointment before sortOccurrences.
void appendOccurrences(const Appointment& appointment, const LocalDateTime& from,
                       const LocalDateTime& to, std::vector<Occurrence>& out);
// An occurrence's start and end on the user's clock, without its texts.
struct OccurrenceTimes {
    LocalDateTime start;
    LocalDateTime end;
};
// The times of the occurrences appendOccurrences would give, in no order: for what needs
// only where they lie (the days with occurrences).
void appendOccurrenceTimes(const Appointment& appointment, const LocalDateTime& from,
                           const LocalDateTime& to, std::vector<OccurrenceTimes>& out);
// By start, then by series: the order occurrencesBetween gives.
void sortOccurrences(std::vector<Occurrence>& occurrences);

// The midnights of the days from `from`'s day up to `to`'s day (not included) on which any
// of these occurrences lies, in order; an occurrence over several days marks each of them.
std::vector<LocalDateTime> daysOf(const std::vector<OccurrenceTimes>& occurrences,
                                  const LocalDateTime& from, const LocalDateTime& to);

// The days (1..31) of the month on which any occurrence lies, in order; an appointment over
// several days marks each of them. For the month calendars beside the views.
std::vector<int> daysWithOccurrences(const std::vector<Appointment>& appointments, int year,
                                     int month);

// The midnights of the days from `from`'s day up to `to`'s day (not included) on which any
// occurrence lies, in order: what daysWithOccurrences gives for a month, for any run of
// days. One expansion serves all the month calendars shown at once.
std::vector<LocalDateTime> daysWithOccurrencesBetween(const std::vector<Appointment>& appointments,
                                                      const LocalDateTime& from,
                                                      const LocalDateTime& to);

// The occurrence of a series (or the single appointment) the rule gave this original start,
// with its exceptions applied; nothing when there is none or it was deleted.
std::optional<Occurrence> occurrenceAt(const Appointment& appointment,
                                       const LocalDateTime& originalStart);

// The occurrence at a start the series' rule gave, exceptions not looked at: for callers
// that expanded the rule and applied them already.
Occurrence ruleOccurrence(const Appointment& appointment, const LocalDateTime& start);

} // namespace kelvaro
