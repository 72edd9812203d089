// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/schedule/occurrences.h"

#include "core/schedule/recurrence.h"
#include "core/schedule/schedule_time.h"
#include "core/schedule/time_zones.h"

#include <algorithm>

namespace kelvaro {

namespace {

using scheduleTime::addMinutes;
using scheduleTime::wallMinutes;

// Linear search; the lists of deleted and moved occurrences are expected to be short.
bool contains(const std::vector<LocalDateTime>& moments, const LocalDateTime& moment) {
    return std::find(moments.begin(), moments.end(), moment) != moments.end();
}

// The first moved occurrence with this original start, or null when that start was not moved.
const MovedOccurrence* movedAt(const Appointment& appointment, const LocalDateTime& original) {
    for (const MovedOccurrence& moved : appointment.movedOccurrences)
        if (moved.originalStart == original)
            return &moved;
    return nullptr;
}

// Whether the appointment's times must be converted to be shown: timed, and in a zone other
// than the user's. All-day appointments keep their dates everywhere.
bool shifted(const Appointment& appointment, const AppointmentFields& fields) {
    // Uses the given fields' all-day flag, so a timed moved occurrence of an all-day series, or
    // the reverse, is judged by its own fields.
    return !fields.allDay &&
           !timeZones::isUsersWallClock(appointment.timeZone, appointment.zoneDefinition);
}

// Both ends are converted from the appointment's zone to the user's clock; floating, all-day and
// user-zone appointments are left as stored.
void showLocally(const Appointment& appointment, AppointmentFields& fields) {
    if (!shifted(appointment, fields))
        return;
    fields.start =
        timeZones::toLocal(fields.start, appointment.timeZone, appointment.zoneDefinition);
    fields.end = timeZones::toLocal(fields.end, appointment.timeZone, appointment.zoneDefinition);
}

// The key keeps the start on the series' own clock, before conversion, so it names the same
// occurrence as deletions and moves do. The end is the start plus the length in wall minutes.
Occurrence occurrenceOf(const Appointment& appointment, const LocalDateTime& start,
                        std::int64_t length) {
    Occurrence occurrence;
    occurrence.key = {appointment.uid, start};
    occurrence.fields = appointment;
    occurrence.fields.start = start;
    occurrence.fields.end = addMinutes(start, length);
    occurrence.recurring = appointment.recurs();
    showLocally(appointment, occurrence.fields);
    return occurrence;
}

// The key is the original start, not the moved one, so the occurrence is still found under its
// place in the series.
Occurrence movedOccurrenceOf(const Appointment& appointment, const MovedOccurrence& moved) {
    Occurrence occurrence;
    occurrence.key = {appointment.uid, moved.originalStart};
    occurrence.fields = moved.fields;
    occurrence.recurring = true;
    occurrence.moved = true;
    showLocally(appointment, occurrence.fields);
    return occurrence;
}

// An occurrence's times on the user's clock, worked out before the occurrence is made,
// which copies the appointment's texts.
OccurrenceTimes timesOf(const Appointment& appointment, const LocalDateTime& start,
                        const LocalDateTime& end, bool allDay) {
    // Only the times are filled in, so showLocally converts them without copying subject, location
    // or message.
    AppointmentFields times;
    times.allDay = allDay;
    times.start = start;
    times.end = end;
    showLocally(appointment, times);
    return {times.start, times.end};
}

// An instant overlaps when it lies in [from, to); longer occurrences need a real overlap, so one
// ending exactly at `from` is left out.
bool overlaps(const OccurrenceTimes& times, const LocalDateTime& from, const LocalDateTime& to) {
    if (times.start == times.end)
        return !(times.start < from) && times.start < to;
    return times.start < to && from < times.end;
}

// Calls found(times, make) for every occurrence of the appointment that overlaps [from, to):
// its times on the user's clock, and what makes the occurrence itself.
template <typename Found>
void visitOccurrences(const Appointment& appointment, const LocalDateTime& from,
                      const LocalDateTime& to, Found&& found) {
    // Length in wall minutes: 09:00–10:30 gives 90, used for every occurrence of the series.
    const std::int64_t length = wallMinutes(appointment.end) - wallMinutes(appointment.start);
    // A single appointment is its one occurrence, tested after conversion to the user's clock.
    if (!appointment.recurs()) {
        const OccurrenceTimes times =
            timesOf(appointment, appointment.start, appointment.end, appointment.allDay);
        if (overlaps(times, from, to))
            found(times, [&] { return occurrenceOf(appointment, appointment.start, length); });
        return;
    }
    // The rule runs on the series' own clock: the user's range, read on that clock, with a
    // day either side for the offsets between the two.
    LocalDateTime zoneFrom = from;
    LocalDateTime zoneTo = to;
    // For a series in another zone the user's range is read on the zone's clock and widened by a
    // day each way. Results are still filtered on the user's clock.
    if (shifted(appointment, appointment)) {
        zoneFrom = scheduleTime::addDays(
            timeZones::fromLocal(from, appointment.timeZone, appointment.zoneDefinition), -1);
        zoneTo = scheduleTime::addDays(
            timeZones::fromLocal(to, appointment.timeZone, appointment.zoneDefinition), 1);
    }
    // An occurrence that started before `from` may still be running at it.
    const LocalDateTime earliest = addMinutes(zoneFrom, -length);
    for (const LocalDateTime& start :
         expandRule(appointment.rule, appointment.start, appointment.allDay, earliest, zoneTo)) {
        // Deleted starts, and starts replaced by a moved occurrence, are skipped here; the moved
        // ones are visited below.
        if (contains(appointment.deletedOccurrences, start) || movedAt(appointment, start))
            continue;
        const OccurrenceTimes times =
            timesOf(appointment, start, addMinutes(start, length), appointment.allDay);
        if (overlaps(times, from, to))
            found(times, [&] { return occurrenceOf(appointment, start, length); });
    }
    // Moved occurrences are tested by their own times, whatever the rule window was. Deleting the
    // original start also removes the moved one.
    for (const MovedOccurrence& moved : appointment.movedOccurrences) {
        if (contains(appointment.deletedOccurrences, moved.originalStart))
            continue;
        const OccurrenceTimes times =
            timesOf(appointment, moved.fields.start, moved.fields.end, moved.fields.allDay);
        if (overlaps(times, from, to))
            found(times, [&] { return movedOccurrenceOf(appointment, moved); });
    }
}

} // namespace

void appendOccurrences(const Appointment& appointment, const LocalDateTime& from,
                       const LocalDateTime& to, std::vector<Occurrence>& out) {
    // The make callback copies the appointment's texts, so it runs only for occurrences that
    // overlap.
    visitOccurrences(appointment, from, to,
                     [&](const OccurrenceTimes&, auto make) { out.push_back(make()); });
}

void appendOccurrenceTimes(const Appointment& appointment, const LocalDateTime& from,
                           const LocalDateTime& to, std::vector<OccurrenceTimes>& out) {
    // The make callback is never called: only times are collected, for marking days.
    visitOccurrences(appointment, from, to,
                     [&](const OccurrenceTimes& times, auto) { out.push_back(times); });
}

// Stable, ordered by start and then by key, so occurrences at the same start come out in a fixed
// order.
void sortOccurrences(std::vector<Occurrence>& occurrences) {
    std::stable_sort(occurrences.begin(), occurrences.end(),
                     [](const Occurrence& a, const Occurrence& b) {
                         if (a.fields.start != b.fields.start)
                             return a.fields.start < b.fields.start;
                         return a.key < b.key;
                     });
}

std::vector<Occurrence> occurrencesBetween(const std::vector<Appointment>& appointments,
                                           const LocalDateTime& from, const LocalDateTime& to) {
    std::vector<Occurrence> occurrences;
    if (!(from < to))
        return occurrences;
    for (const Appointment& appointment : appointments)
        appendOccurrences(appointment, from, to, occurrences);
    sortOccurrences(occurrences);
    return occurrences;
}

std::vector<LocalDateTime> daysWithOccurrencesBetween(const std::vector<Appointment>& appointments,
                                                      const LocalDateTime& from,
                                                      const LocalDateTime& to) {
    // Both ends are rounded down to midnight, so any time of day marks the days from `from`'s day
    // up to, but not including, `to`'s day.
    const LocalDateTime first = scheduleTime::dayOf(from);
    const LocalDateTime next = scheduleTime::dayOf(to);
    std::vector<OccurrenceTimes> times;
    for (const Appointment& appointment : appointments)
        appendOccurrenceTimes(appointment, first, next, times);
    return daysOf(times, first, next);
}

std::vector<LocalDateTime> daysOf(const std::vector<OccurrenceTimes>& occurrences,
                                  const LocalDateTime& from, const LocalDateTime& to) {
    // Days since 1970, rounded down for the years before it as well.
    auto dayNumber = [](const LocalDateTime& moment) {
        // Floor division for negative minutes: -1 minute gives (-1 - 1439) / 1440 = -1, the day
        // before 1970 rather than day 0.
        const std::int64_t minutes = wallMinutes(moment);
        return (minutes >= 0 ? minutes : minutes - (24 * 60 - 1)) / (24 * 60);
    };
    const LocalDateTime first = scheduleTime::dayOf(from);
    const LocalDateTime next = scheduleTime::dayOf(to);
    const std::int64_t firstDay = dayNumber(first);
    // An inverted range gives zero days, and so an empty result.
    const std::int64_t dayCount = std::max<std::int64_t>(0, dayNumber(next) - firstDay);
    std::vector<bool> marked(static_cast<std::size_t>(dayCount), false);
    for (const OccurrenceTimes& occurrence : occurrences) {
        // An occurrence that began before the range is marked from its first day.
        const LocalDateTime start = std::max(occurrence.start, first);
        // The end is the first moment after the occurrence: one ending at midnight does not
        // mark the next day.
        const LocalDateTime last =
            occurrence.end == occurrence.start
                ? occurrence.start
                : std::min(addMinutes(occurrence.end, -1), addMinutes(next, -1));
        // Marks each day from the start's day to the last day. The end is clamped to the range,
        // and an occurrence ending before it gives a negative last day, so it marks nothing.
        for (std::int64_t day = dayNumber(start) - firstDay, lastDay = dayNumber(last) - firstDay;
             day <= lastDay && day < dayCount; ++day)
            if (day >= 0)
                marked[static_cast<std::size_t>(day)] = true;
    }
    std::vector<LocalDateTime> days;
    for (std::int64_t day = 0; day < dayCount; ++day)
        if (marked[static_cast<std::size_t>(day)])
            days.push_back(scheduleTime::addDays(first, static_cast<int>(day)));
    return days;
}

std::vector<int> daysWithOccurrences(const std::vector<Appointment>& appointments, int year,
                                     int month) {
    const LocalDateTime first{year, month, 1, 0, 0, 0};
    // December rolls over to January of the next year.
    const LocalDateTime next = month == 12 ? LocalDateTime{year + 1, 1, 1, 0, 0, 0}
                                           : LocalDateTime{year, month + 1, 1, 0, 0, 0};
    std::vector<int> days;
    for (const LocalDateTime& day : daysWithOccurrencesBetween(appointments, first, next))
        days.push_back(day.day);
    return days;
}

std::optional<Occurrence> occurrenceAt(const Appointment& appointment,
                                       const LocalDateTime& originalStart) {
    const std::int64_t length = wallMinutes(appointment.end) - wallMinutes(appointment.start);
    if (!appointment.recurs()) {
        // A single appointment has one occurrence, found only at its exact start.
        if (originalStart != appointment.start)
            return std::nullopt;
        return occurrenceOf(appointment, appointment.start, length);
    }
    // A deleted start has no occurrence, even if it was also moved.
    if (contains(appointment.deletedOccurrences, originalStart))
        return std::nullopt;
    if (const MovedOccurrence* moved = movedAt(appointment, originalStart))
        return movedOccurrenceOf(appointment, *moved);
    // Asks the rule for a start in the one minute from `originalStart`. No start there means the
    // rule never produces this occurrence.
    const auto starts = expandRule(appointment.rule, appointment.start, appointment.allDay,
                                   originalStart, addMinutes(originalStart, 1), 1);
    if (starts.empty())
        return std::nullopt;
    return occurrenceOf(appointment, originalStart, length);
}

// Builds the occurrence at `start` without checking the rule, deletions or moves; callers pass a
// start they already hold.
Occurrence ruleOccurrence(const Appointment& appointment, const LocalDateTime& start) {
    return occurrenceOf(appointment, start,
                        wallMinutes(appointment.end) - wallMinutes(appointment.start));
}

} // namespace kelvaro
