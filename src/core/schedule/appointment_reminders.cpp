// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/schedule/appointment_reminders.h"

#include "core/schedule/occurrences.h"
#include "core/schedule/recurrence.h"
#include "core/schedule/schedule_time.h"
#include "core/schedule/time_zones.h"

#include <algorithm>
#include <limits>

namespace kelvaro {

namespace {

using scheduleTime::addMinutes;

// Reminder moments are whole minutes, so the first one after `moment` is at least the next
// whole minute, whatever its seconds.
LocalDateTime nextMinute(const LocalDateTime& moment) {
    LocalDateTime minute = moment;
    minute.second = 0;
    return addMinutes(minute, 1);
}

// A series far in the future is still found, yet a search always ends.
constexpr int searchYears = 400;

// What one series may bring due at once: a series every minute, after weeks away, would
// otherwise fill the reminders with tens of thousands; the first ones stand for the rest.
constexpr std::size_t mostDuePerSeries = 1000;

LocalDateTime reminderMoment(const AppointmentFields& fields) {
    return addMinutes(fields.start, -fields.reminderMinutes);
}

// Calls `visit` with every occurrence whose reminder falls due in [first, end) on the
// user's clock, in no particular order; `limit` bounds the starts a series gives by its rule
// from the first that may fall due.
template <typename Visit>
void visitReminders(const Appointment& appointment, const LocalDateTime& first,
                    const LocalDateTime& end, std::size_t limit, Visit&& visit) {
    // Occurrences come on the user's clock, so their reminders fall due on it too.
    const auto visitInRange = [&](const Occurrence& occurrence) {
        const LocalDateTime moment = reminderMoment(occurrence.fields);
        if (occurrence.fields.reminder && !(moment < first) && moment < end)
            visit(occurrence);
    };
    if (!appointment.recurs()) {
        if (appointment.reminder)
            if (const auto occurrence = occurrenceAt(appointment, appointment.start))
                visitInRange(*occurrence);
        return;
    }
    for (const MovedOccurrence& moved : appointment.movedOccurrences)
        if (moved.fields.reminder)
            if (const auto occurrence = occurrenceAt(appointment, moved.originalStart))
                visitInRange(*occurrence);
    if (!appointment.reminder)
        return;
    // The starts whose reminders fall due in the range, on the user's clock; the rule runs
    // on the series' clock, so the range is read on that clock with a day either side for
    // the offsets between the two.
    LocalDateTime from = addMinutes(first, appointment.reminderMinutes);
    LocalDateTime to = addMinutes(end, appointment.reminderMinutes);
    if (!appointment.allDay &&
        !timeZones::isUsersWallClock(appointment.timeZone, appointment.zoneDefinition)) {
        const LocalDateTime zoneFrom =
            timeZones::fromLocal(from, appointment.timeZone, appointment.zoneDefinition);
        from = scheduleTime::addDays(zoneFrom, -1);
        to = scheduleTime::addDays(
            timeZones::fromLocal(to, appointment.timeZone, appointment.zoneDefinition), 1);
        // The day before gives starts whose reminders came before the range: they must not
        // use up the limit.
        if (limit != std::numeric_limits<std::size_t>::max())
            limit +=
                expandRule(appointment.rule, appointment.start, appointment.allDay, from, zoneFrom)
                    .size();
    }
    const auto starts =
        expandRule(appointment.rule, appointment.start, appointment.allDay, from, to, limit);
    for (const LocalDateTime& start : starts) {
        if (std::find(appointment.deletedOccurrences.begin(), appointment.deletedOccurrences.end(),
                      start) != appointment.deletedOccurrences.end())
            continue;
        const bool moved =
            std::any_of(appointment.movedOccurrences.begin(), appointment.movedOccurrences.end(),
                        [&](const MovedOccurrence& m) { return m.originalStart == start; });
        if (!moved)
            visitInRange(ruleOccurrence(appointment, start));
    }
}

} // namespace

std::optional<LocalDateTime> nextReminderMoment(const std::vector<Appointment>& appointments,
                                                const LocalDateTime& after,
                                                const std::set<OccurrenceKey>& acknowledged) {
    const LocalDateTime first = nextMinute(after);
    std::optional<LocalDateTime> earliest;
    for (const Appointment& appointment : appointments) {
        // Only the first occurrence that counts is wanted; the ones before it are those
        // deleted, moved away or acknowledged, so that many and one more suffice.
        const auto ofThisSeries = static_cast<std::size_t>(
            std::count_if(acknowledged.begin(), acknowledged.end(),
                          [&](const OccurrenceKey& key) { return key.uid == appointment.uid; }));
        const std::size_t limit = appointment.deletedOccurrences.size() +
                                  appointment.movedOccurrences.size() + ofThisSeries + 1;
        const LocalDateTime end =
            earliest ? *earliest : LocalDateTime{first.year + searchYears, 1, 1, 0, 0, 0};
        visitReminders(appointment, first, end, limit, [&](const Occurrence& occurrence) {
            if (acknowledged.contains(occurrence.key))
                return;
            const LocalDateTime moment = reminderMoment(occurrence.fields);
            if (!earliest || moment < *earliest)
                earliest = moment;
        });
    }
    return earliest;
}

std::vector<DueReminder> dueReminders(const std::vector<Appointment>& appointments,
                                      const LocalDateTime& since, const LocalDateTime& now,
                                      const std::set<OccurrenceKey>& acknowledged) {
    std::vector<DueReminder> due;
    const LocalDateTime first = nextMinute(since);
    const LocalDateTime end = nextMinute(now);
    if (!(first < end))
        return due;
    for (const Appointment& appointment : appointments)
        visitReminders(appointment, first, end, mostDuePerSeries,
                       [&](const Occurrence& occurrence) {
                           if (!acknowledged.contains(occurrence.key))
                               due.push_back({reminderMoment(occurrence.fields), occurrence});
                       });
    std::sort(due.begin(), due.end(), [](const DueReminder& a, const DueReminder& b) {
        if (a.moment != b.moment)
            return a.moment < b.moment;
        return a.occurrence.key < b.occurrence.key;
    });
    return due;
}

std::vector<DueReminder> snoozedReminders(const std::vector<Appointment>& appointments,
                                          const std::vector<SnoozedReminder>& snoozed) {
    std::vector<DueReminder> due;
    for (const SnoozedReminder& one : snoozed) {
        const auto appointment =
            std::find_if(appointments.begin(), appointments.end(),
                         [&](const Appointment& a) { return a.uid == one.key.uid; });
        if (appointment == appointments.end())
            continue;
        if (const auto occurrence = occurrenceAt(*appointment, one.key.originalStart))
            due.push_back({one.until, *occurrence});
    }
    return due;
}

} // namespace kelvaro
