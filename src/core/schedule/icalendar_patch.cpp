// SPDX-License-Identifier: GPL-3.0-or-later
// An appointment's kept source with what changed since patched in: SEQUENCE counted up when
// the time or the rule changed, DTSTAMP and LAST-MODIFIED set, the rest as it came.
#include "core/schedule/icalendar_internal.h"
#include "core/schedule/time_zones.h"

#include <algorithm>

namespace kelvaro::icalendar {

namespace {

// Takes an appointment's stored iCalendar source and writes into it only what differs from the
// appointment, so untouched properties and unknown extensions keep their text. patchedSource
// parses the source, reads it back through CalendarReader and compares the result with the
// appointment. patchFields then rewrites differing fields on the series and on each kept
// occurrence event, and the RRULE and EXDATE lists are rebuilt when they differ. SEQUENCE is
// counted up through countUp, and DTSTAMP and LAST-MODIFIED are set through stamp. The patched
// text is read back once more, and anything that does not read back as the appointment yields null
// so the caller sends a fresh event.
void stamp(icalcomponent* event, const icaltimetype& now) {
    removeProperties(event, ICAL_DTSTAMP_PROPERTY);
    removeProperties(event, ICAL_LASTMODIFIED_PROPERTY);
    icalcomponent_add_property(event, icalproperty_new_dtstamp(now));
    icalcomponent_add_property(event, icalproperty_new_lastmodified(now));
}

void countUp(icalcomponent* event, int from) {
    icalcomponent_set_sequence(event, from + 1);
}

// A missing SEQUENCE counts as 0, so the first time change writes SEQUENCE 1.
int sequenceOf(icalcomponent* event) {
    return icalcomponent_get_first_property(event, ICAL_SEQUENCE_PROPERTY) != nullptr
               ? icalcomponent_get_sequence(event)
               : 0;
}

// Patches into the event the fields that differ from what it reads as; true when the time
// changed.
struct Patched {
    bool any = false;
    bool time = false;
};

// `current` is what the event reads as now and `wanted` is the target; each field is written only
// when the two differ, so an unchanged field's property text stays as it came.
Patched patchFields(icalcomponent* event, const AppointmentFields& current,
                    const AppointmentFields& wanted, const Zone& zone, bool zoneChanged,
                    const std::string& tzid) {
    Patched patched;
    if (current.subject != wanted.subject) {
        setText(event, ICAL_SUMMARY_PROPERTY, icalproperty_new_summary, wanted.subject);
        patched.any = true;
    }
    if (current.location != wanted.location) {
        setText(event, ICAL_LOCATION_PROPERTY, icalproperty_new_location, wanted.location);
        patched.any = true;
    }
    if (current.message != wanted.message) {
        setText(event, ICAL_DESCRIPTION_PROPERTY, icalproperty_new_description, wanted.message);
        patched.any = true;
    }
    if (zoneChanged || current.start != wanted.start || current.end != wanted.end ||
        current.allDay != wanted.allDay) {
        // An all-day event gets an empty Zone, because its dates carry no zone.
        setTimes(event, wanted, wanted.allDay ? Zone{} : zone, tzid);
        patched.any = patched.time = true;
    }
    if (current.showTimeAs != wanted.showTimeAs) {
        setShowTimeAs(event, wanted.showTimeAs);
        patched.any = true;
    }
    if (current.label != wanted.label) {
        setLabel(event, wanted.label);
        patched.any = true;
    }
    // The minutes are compared only when a reminder is wanted, so stale minutes on a disabled
    // reminder never force a rewrite.
    if (current.reminder != wanted.reminder ||
        (wanted.reminder && current.reminderMinutes != wanted.reminderMinutes)) {
        setReminder(event, wanted);
        patched.any = true;
    }
    return patched;
}

} // namespace

// The appointment's source with what changed since patched in; null when the source is
// gone or cannot be read as this appointment, and the appointment goes out afresh.
Component patchedSource(const Appointment& appointment, const icaltimetype& now, bool& changed) {
    // The source must parse to exactly one VCALENDAR; anything else cannot be patched in place.
    CalendarText parsed = parseText(appointment.source);
    if (parsed.calendars.size() != 1)
        return nullptr;
    icalcomponent* calendar = parsed.calendars.front();
    std::vector<std::string> refused;
    std::vector<std::string> notes;
    int position = 0;
    // The reader gets its own refusal and note lists, so reading the source never reports into an
    // import's results.
    CalendarReader reader(calendar, refused, notes, position);
    std::vector<CalendarReader::Read> reads = reader.read();
    // A refused event or more than one appointment in the source means the source no longer stands
    // for this one appointment.
    if (!refused.empty() || reads.size() != 1)
        return nullptr;
    CalendarReader::Read& base = reads.front();
    Appointment wanted = withoutSource(appointment);
    // When nothing but the source differs, the source is handed back untouched, with `changed`
    // false.
    if (withoutSource(base.appointment) == wanted) {
        changed = false;
        // The root is only handed out when it is the calendar itself; otherwise there is nothing
        // to return, and the caller gets null.
        return parsed.root.get() == calendar ? std::move(parsed.root) : nullptr;
    }
    changed = true;
    // A different UID would make the patched text describe another event, so the appointment goes
    // out afresh.
    if (base.appointment.uid != appointment.uid)
        return nullptr;

    const Zone zone = zoneOf(appointment);
    const bool zoneChanged = base.zone != zone;
    icalcomponent* series = base.series;
    // The zone keeps the name the event gives it ("W. Europe Standard Time"), which its
    // calendar knows it by.
    std::string tzid = zone.name;
    // With the zone unchanged, the TZID text already on DTSTART is reused, so every written time
    // names the zone exactly as the file already does.
    if (!zoneChanged)
        if (icalproperty* start = icalcomponent_get_first_property(series, ICAL_DTSTART_PROPERTY))
            if (const char* own = tzidOf(start))
                tzid = own;
    // Read before patching, because patchFields may rewrite the times; the series is counted up at
    // most once, below.
    const int sequence = sequenceOf(series);
    Patched patched = patchFields(series, base.appointment, appointment, zone, zoneChanged, tzid);
    bool ruleChanged = false;
    // A zone change rewrites the rule too, since an UNTIL is written on the zone's clock.
    if (base.appointment.rule != appointment.rule || zoneChanged) {
        removeProperties(series, ICAL_RRULE_PROPERTY);
        if (appointment.recurs())
            if (icalproperty* rule = ruleProperty(appointment.rule, appointment.allDay, zone))
                icalcomponent_add_property(series, rule);
        ruleChanged = true;
    }

    // The occurrences' own events: unchanged ones stay as they are, changed ones are
    // patched, those no longer moved go, new ones are added.
    const auto toNewClock = [&](const LocalDateTime& original) {
        // All-day occurrences are dates and need no conversion; timed originals are carried from
        // the old zone to the new one through UTC, so they match the appointment's occurrence
        // starts.
        if (!zoneChanged || appointment.allDay)
            return original;
        return timeZones::fromUtc(timeZones::toUtc(original, base.zone.name, base.zone.definition),
                                  zone.name, zone.definition);
    };
    std::set<LocalDateTime> keptCancelled;
    std::set<LocalDateTime> keptMoved;
    for (const CalendarReader::Read::Override& own : base.overrides) {
        const LocalDateTime original = toNewClock(own.original);
        const auto moved =
            std::find_if(appointment.movedOccurrences.begin(), appointment.movedOccurrences.end(),
                         [&](const MovedOccurrence& m) { return m.originalStart == original; });
        const bool deleted =
            std::find(appointment.deletedOccurrences.begin(), appointment.deletedOccurrences.end(),
                      original) != appointment.deletedOccurrences.end();
        // A cancelled event is kept only while its occurrence is still deleted and the zone is
        // unchanged; after a zone change it is dropped, and the occurrence returns below as an
        // EXDATE.
        if (own.cancelled && deleted && !zoneChanged) {
            keptCancelled.insert(original);
            continue;
        }
        if (!own.cancelled && moved != appointment.movedOccurrences.end()) {
            AppointmentFields current;
            try {
                // An occurrence event that cannot be read makes the whole patch unusable.
                current = reader.overrideFields(own.event, base, appointment);
            } catch (const Refusal&) {
                return nullptr;
            }
            const int ownSequence = sequenceOf(own.event);
            const Patched done = patchFields(own.event, current, moved->fields,
                                             moved->fields.allDay ? Zone{} : zone, false, tzid);
            if (zoneChanged) {
                // The occurrence's RECURRENCE-ID must name the original start on the new zone's
                // clock, or it would no longer match any occurrence.
                removeProperties(own.event, ICAL_RECURRENCEID_PROPERTY);
                icalcomponent_add_property(own.event,
                                           timeProperty(icalproperty_new_recurrenceid, original,
                                                        appointment.allDay, zone, tzid));
            }
            // An occurrence event's own SEQUENCE rises only when its times changed.
            if (done.time)
                countUp(own.event, ownSequence);
            if (done.any || zoneChanged)
                stamp(own.event, now);
            keptMoved.insert(original);
            continue;
        }
        // Every remaining event, whether no longer moved, no longer deleted or cancelled under an
        // old zone, is taken out of the calendar and freed.
        icalcomponent_remove_component(calendar, own.event);
        icalcomponent_free(own.event);
    }

    // The EXDATEs: every deleted occurrence no cancelled event stands for.
    std::vector<LocalDateTime> exdates;
    for (const LocalDateTime& original : appointment.deletedOccurrences)
        if (!keptCancelled.contains(original))
            exdates.push_back(original);
    // Both lists are compared sorted, so the same dates in another order do not count as a change.
    std::vector<LocalDateTime> listed = base.exdates;
    std::vector<LocalDateTime> sortedWanted = exdates;
    std::sort(listed.begin(), listed.end());
    std::sort(sortedWanted.begin(), sortedWanted.end());
    bool exdatesChanged = false;
    if (listed != sortedWanted || zoneChanged) {
        removeProperties(series, ICAL_EXDATE_PROPERTY);
        for (const LocalDateTime& original : exdates)
            icalcomponent_add_property(series, timeProperty(icalproperty_new_exdate, original,
                                                            appointment.allDay, zone, tzid));
        exdatesChanged = true;
    }

    // For example, SEQUENCE 2 with only a new subject stays 2; a new EXDATE or moved start makes
    // it 3.
    const int newSequence = patched.time || ruleChanged || exdatesChanged ? sequence + 1 : sequence;
    if (newSequence != sequence)
        countUp(series, sequence);
    // Moved occurrences that had no event in the source get a new one with the series' UID and a
    // RECURRENCE-ID.
    for (const MovedOccurrence& moved : appointment.movedOccurrences) {
        if (keptMoved.contains(moved.originalStart))
            continue;
        icalcomponent* single =
            eventOf(appointment.uid, moved.fields, now, moved.fields.allDay ? Zone{} : zone);
        // Timed times are written again with `tzid`, so they name the zone as the series' times
        // do.
        if (!moved.fields.allDay)
            setTimes(single, moved.fields, zone, tzid);
        icalcomponent_add_property(single,
                                   timeProperty(icalproperty_new_recurrenceid, moved.originalStart,
                                                appointment.allDay, zone, tzid));
        // The new event carries the series' new SEQUENCE, except when that sequence is 0.
        if (newSequence > 0)
            icalcomponent_set_sequence(single, newSequence);
        icalcomponent_add_component(calendar, single);
    }
    // The series is always stamped here, because something has changed.
    stamp(series, now);
    // The zone definition is added only when times are written under the zone's own name, not
    // under a TZID reused from the event.
    if (tzid == zone.name)
        addZoneOnce(calendar, zone);

    // What goes out must read back as the appointment; when a patch cannot say it, the
    // appointment goes out afresh.
    // It is read from its text, as the receiver reads it.
    if (parsed.root.get() != calendar)
        return nullptr;
    // The patch is serialised and parsed again, and has to read back as exactly the wanted
    // appointment.
    CalendarText sent = parseText(textOfComponent(calendar));
    if (sent.calendars.size() != 1)
        return nullptr;
    std::vector<std::string> again;
    std::vector<std::string> againNotes;
    int againPosition = 0;
    const auto reread =
        CalendarReader(sent.calendars.front(), again, againNotes, againPosition).read();
    if (!again.empty() || reread.size() != 1 || withoutSource(reread.front().appointment) != wanted)
        return nullptr;
    return std::move(parsed.root);
}

} // namespace kelvaro::icalendar
