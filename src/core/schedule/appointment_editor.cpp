// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/schedule/appointment_editor.h"

#include "core/schedule/appointment_store.h"
#include "core/schedule/occurrences.h"
#include "core/schedule/recurrence.h"
#include "core/schedule/schedule_time.h"
#include "core/schedule/time_zones.h"

#include <algorithm>
#include <cstdio>

namespace kelvaro {

namespace {

using scheduleTime::addMinutes;
using scheduleTime::wallMinutes;

// Whether fields of the appointment are read on another clock than the user's. All-day
// times are dates, the same everywhere.
bool converted(const Appointment& owner, bool allDay) {
    return !allDay && !timeZones::isUsersWallClock(owner.timeZone, owner.zoneDefinition);
}

// All-day times and times already on the user's clock pass through unchanged. Other times go from
// the appointment's zone to the user's.
LocalDateTime toUsers(const Appointment& owner, bool allDay, const LocalDateTime& wall) {
    return converted(owner, allDay) ? timeZones::toLocal(wall, owner.timeZone, owner.zoneDefinition)
                                    : wall;
}

// Only start and end change; every other field is copied as it is.
AppointmentFields onUsersClock(const Appointment& owner, AppointmentFields fields) {
    fields.start = toUsers(owner, fields.allDay, fields.start);
    fields.end = toUsers(owner, fields.allDay, fields.end);
    return fields;
}

// The edited fields (user's clock) on the owner's clock. A time the user left as it was
// shown keeps its stored value exactly, so a round trip through a clock change cannot move
// it.
AppointmentFields onOwnClock(const Appointment& owner, const AppointmentFields& before,
                             const AppointmentFields& edited) {
    AppointmentFields stored = edited;
    // Times that were not converted on the way out are stored just as edited.
    if (!converted(owner, edited.allDay))
        return stored;
    // When all-day was switched, the shown value came from the other kind of time, so a time equal
    // to it is still converted rather than kept.
    const bool sameKind = before.allDay == edited.allDay;
    const AppointmentFields shown = onUsersClock(owner, before);
    auto own = [&](const LocalDateTime& editedTime, const LocalDateTime& shownTime,
                   const LocalDateTime& storedTime) {
        // For example, a stored 09:00 in New York is shown as 15:00 in Berlin. If the user leaves
        // 15:00, the stored 09:00 comes back untouched instead of being converted again, which
        // around a clock change could give another time.
        if (sameKind && editedTime == shownTime)
            return storedTime;
        return timeZones::fromLocal(editedTime, owner.timeZone, owner.zoneDefinition);
    };
    stored.start = own(edited.start, shown.start, before.start);
    stored.end = own(edited.end, shown.end, before.end);
    return stored;
}

// The occurrence's fields on its series' clock, as the series holds them now; nothing when
// the series no longer has it.
std::optional<AppointmentFields> ownFieldsAt(const Appointment& series,
                                             const LocalDateTime& originalStart) {
    // An occurrence the series no longer gives yields nothing.
    const std::optional<Occurrence> occurrence = occurrenceAt(series, originalStart);
    if (!occurrence)
        return std::nullopt;
    // A moved occurrence already has its own fields, which are returned as stored.
    for (const MovedOccurrence& moved : series.movedOccurrences)
        if (moved.originalStart == originalStart)
            return moved.fields;
    // Otherwise the occurrence takes the series' fields at its original start and keeps the
    // series' length in wall minutes: a 09:00 to 10:30 series gives 10:30 on the occurrence's day.
    AppointmentFields fields = series;
    fields.start = originalStart;
    fields.end = addMinutes(originalStart, wallMinutes(series.end) - wallMinutes(series.start));
    return fields;
}

// Whether the series' rule gives an occurrence starting at this time of its clock.
bool givesOccurrenceAt(const Appointment& series, const LocalDateTime& start) {
    // Expands the rule over the one-minute window from start with at most one result. Only a start
    // at exactly `start` counts.
    const auto starts =
        expandRule(series.rule, series.start, series.allDay, start, addMinutes(start, 1), 1);
    return !starts.empty() && starts.front() == start;
}

// isoWeekday runs from 1 for Monday to 7 for Sunday, hence the -1. The result reads "Mon 12 Jan
// 2026 10:00", or the date alone for an all-day exception.
std::string formatted(const RemovedException& removed) {
    static constexpr const char* weekdays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const LocalDateTime& t = removed.start;
    char text[40];
    if (removed.allDay)
        std::snprintf(text, sizeof text, "%s %d %s %d", weekdays[t.isoWeekday() - 1], t.day,
                      months[t.month - 1], t.year);
    else
        std::snprintf(text, sizeof text, "%s %d %s %d %02d:%02d", weekdays[t.isoWeekday() - 1],
                      t.day, months[t.month - 1], t.year, t.hour, t.minute);
    return text;
}

} // namespace

// The editor holds a reference, so the store must outlive it.
AppointmentEditor::AppointmentEditor(AppointmentStore& store) : store_(store) {}

AppointmentFields AppointmentEditor::newFields(const LocalDateTime& start, const LocalDateTime& end,
                                               bool allDay) {
    AppointmentFields fields;
    fields.start = start;
    fields.end = end;
    fields.allDay = allDay;
    return fields;
}

std::string AppointmentEditor::create(const AppointmentFields& fields, const std::string& rule) {
    Appointment appointment;
    // Uses the system's zone when it is known; otherwise the name is cleared, which stores
    // floating times.
    appointment.timeZone = timeZones::systemZoneName();
    if (!timeZones::isKnown(appointment.timeZone))
        appointment.timeZone.clear();
    // Copies the dialog's fields into the appointment's base part; the zone set above stays.
    static_cast<AppointmentFields&>(appointment) = fields;
    // Timed fields arrive on the user's clock and are converted to the zone's clock. With a
    // floating zone or all-day times they are kept as given.
    if (converted(appointment, fields.allDay)) {
        appointment.start = timeZones::fromLocal(fields.start, appointment.timeZone);
        appointment.end = timeZones::fromLocal(fields.end, appointment.timeZone);
    }
    appointment.rule = rule;
    // The store returns the new UID and throws its Error if it refuses the appointment.
    return store_.add(appointment);
}

bool AppointmentEditor::needsChoice(const Occurrence& occurrence) const {
    const Appointment* series = store_.find(occurrence.key.uid);
    // An unknown UID needs no choice.
    return series && series->recurs();
}

std::optional<AppointmentFields> AppointmentEditor::fieldsToOpen(const Occurrence& occurrence,
                                                                 OccurrenceChoice choice) const {
    const Appointment* series = store_.find(occurrence.key.uid);
    if (!series)
        return std::nullopt;
    // A single appointment always opens as its series, which shows its own times on the user's
    // clock.
    if (choice == OccurrenceChoice::Series || !series->recurs())
        return onUsersClock(*series, *series);
    // The occurrence as it is now, with exceptions applied; nothing when it is gone.
    const std::optional<Occurrence> now = occurrenceAt(*series, occurrence.key.originalStart);
    if (!now)
        return std::nullopt;
    return now->fields;
}

std::optional<std::string> AppointmentEditor::ruleToOpen(const Occurrence& occurrence,
                                                         OccurrenceChoice choice) const {
    const Appointment* series = store_.find(occurrence.key.uid);
    // Only an occurrence of a recurring series opens without a rule. A single appointment opens
    // with its empty rule.
    if (!series || (choice == OccurrenceChoice::Occurrence && series->recurs()))
        return std::nullopt;
    return series->rule;
}

SeriesChange AppointmentEditor::storeOpened(const Occurrence& occurrence, OccurrenceChoice choice,
                                            const AppointmentFields& fields,
                                            const std::string& rule) {
    const Appointment* series = store_.find(occurrence.key.uid);
    if (!series)
        return {};
    // A single appointment is changed as its own series, whatever the answer.
    if (choice == OccurrenceChoice::Series || !series->recurs())
        return changeSeries(series->uid, fields, rule);
    // Takes the occurrence's current fields on the series' clock, so that onOwnClock can keep the
    // times the user left alone.
    const std::optional<AppointmentFields> before =
        ownFieldsAt(*series, occurrence.key.originalStart);
    if (!before)
        return {};
    // The change is keyed by the original start, so the occurrence keeps its place in the series.
    // Changing one occurrence removes no exceptions, hence the empty result.
    store_.moveOccurrence(series->uid, MovedOccurrence{occurrence.key.originalStart,
                                                       onOwnClock(*series, *before, fields)});
    return {};
}

SeriesChange AppointmentEditor::changeSeries(const std::string& uid,
                                             const AppointmentFields& fields,
                                             const std::string& rule) {
    const Appointment* found = store_.find(uid);
    if (!found)
        return {};
    // A copy, so the old series stays readable for the comparisons while changed is built.
    const Appointment current = *found;
    Appointment changed = current;
    // With current as the before value, times the user did not touch keep their stored value.
    static_cast<AppointmentFields&>(changed) = onOwnClock(current, current, fields);
    changed.rule = rule;
    SeriesChange result{changed.subject, {}};
    // When start, all-day and rule are all unchanged, every exception still matches and is kept. A
    // new end or new other fields alone do not touch the exceptions.
    const bool timingKept = changed.start == current.start && changed.allDay == current.allDay &&
                            changed.rule == current.rule;
    if (!timingKept) {
        if (changed.recurs())
            checkRule(changed.rule, changed.start, changed.allDay);
        // The exceptions follow the series' start: the occurrence deleted or moved is still
        // the same one of the series, only at its new place in it.
        const std::int64_t delta = wallMinutes(changed.start) - wallMinutes(current.start);
        auto follows = [&](const LocalDateTime& originalStart) {
            // With no rule left nothing follows, so every exception is removed.
            return changed.recurs() && givesOccurrenceAt(changed, addMinutes(originalStart, delta));
        };
        changed.deletedOccurrences.clear();
        for (const LocalDateTime& deleted : current.deletedOccurrences) {
            if (follows(deleted))
                changed.deletedOccurrences.push_back(addMinutes(deleted, delta));
            else
                result.removed.push_back(
                    {toUsers(current, current.allDay, deleted), current.allDay, false});
        }
        changed.movedOccurrences.clear();
        for (MovedOccurrence moved : current.movedOccurrences) {
            if (follows(moved.originalStart)) {
                moved.originalStart = addMinutes(moved.originalStart, delta);
                changed.movedOccurrences.push_back(moved);
            } else {
                // A removed moved occurrence is reported at its own start, as the user last saw
                // it.
                result.removed.push_back({toUsers(current, moved.fields.allDay, moved.fields.start),
                                          moved.fields.allDay, true});
            }
        }
        // Sorted by start, so the message lists the removed exceptions in time order.
        std::sort(
            result.removed.begin(), result.removed.end(),
            [](const RemovedException& a, const RemovedException& b) { return a.start < b.start; });
    }
    // If the store refuses the change it throws, and no result is returned.
    store_.change(changed);
    return result;
}

void AppointmentEditor::deleteOccurrence(const Occurrence& occurrence, OccurrenceChoice choice) {
    const Appointment* series = store_.find(occurrence.key.uid);
    if (!series)
        return;
    if (choice == OccurrenceChoice::Series || !series->recurs())
        store_.remove(occurrence.key.uid);
    else
        store_.deleteOccurrence(occurrence.key.uid, occurrence.key.originalStart);
}

void AppointmentEditor::moveOccurrence(const Occurrence& occurrence, const LocalDateTime& start,
                                       const LocalDateTime& end) {
    const Appointment* series = store_.find(occurrence.key.uid);
    if (!series)
        return;
    if (!series->recurs()) {
        // Takes the single appointment's fields as shown, puts in the dragged times and converts
        // them back, so a time the user did not move keeps its stored value.
        AppointmentFields edited = onUsersClock(*series, *series);
        edited.start = start;
        edited.end = end;
        Appointment changed = *series;
        static_cast<AppointmentFields&>(changed) = onOwnClock(*series, *series, edited);
        store_.change(changed);
        return;
    }
    // One occurrence of a series moves alone; the rule stays as it was.
    const std::optional<AppointmentFields> before =
        ownFieldsAt(*series, occurrence.key.originalStart);
    if (!before)
        return;
    // Takes the occurrence as shown, puts in the dragged times, converts them back and stores the
    // result under its original start.
    AppointmentFields edited = onUsersClock(*series, *before);
    edited.start = start;
    edited.end = end;
    store_.moveOccurrence(series->uid, MovedOccurrence{occurrence.key.originalStart,
                                                       onOwnClock(*series, *before, edited)});
}

std::string removedExceptionsText(const SeriesChange& change) {
    // With one removed exception the wording is singular: "1 changed occurrence of "Standup" no
    // longer falls on the series and was removed: Mon 12 Jan 2026 10:00."
    const std::size_t count = change.removed.size();
    if (count == 0)
        return {};
    // Without a subject the text says "of the appointment".
    const std::string of = change.subject.empty() ? std::string("of the appointment")
                                                  : "of \"" + change.subject + "\"";
    std::string text = std::to_string(count) +
                       (count == 1 ? " changed occurrence " : " changed occurrences ") + of +
                       (count == 1 ? " no longer falls on the series and was removed: "
                                   : " no longer fall on the series and were removed: ");
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            text += ", ";
        text += formatted(change.removed[i]);
    }
    return text + ".";
}

} // namespace kelvaro
