// SPDX-License-Identifier: GPL-3.0-or-later
// Writing appointments as iCalendar: their VEVENTs afresh, or their kept sources patched,
// in one VCALENDAR.
#include "core/schedule/ical_time.h"
#include "core/schedule/icalendar.h"
#include "core/schedule/icalendar_internal.h"
#include "core/schedule/schedule_time.h"
#include "core/schedule/time_zones.h"

namespace kelvaro {

namespace icalendar {

namespace {

// The PRODID written into each VCALENDAR this writer builds from scratch; a single appointment
// sent back as its own kept source keeps that source's PRODID instead.
constexpr const char* productId = "-//Ostrafen//Kelvaro 2.0//EN";

// Maps the appointment's free/busy choice to the text of the busy-status X-property. Busy breaks
// out of the switch and shares the final "BUSY" with any value outside the four enumerators.
const char* busyStatusText(ShowTimeAs value) {
    switch (value) {
    case ShowTimeAs::Free:
        return "FREE";
    case ShowTimeAs::Tentative:
        return "TENTATIVE";
    case ShowTimeAs::Busy:
        break;
    case ShowTimeAs::OutOfOffice:
        return "OOF";
    }
    return "BUSY";
}

// The zero argument makes a date-time rather than a date, and the UTC zone makes it print with a
// trailing Z.
icaltimetype utcTime(std::int64_t unixSeconds) {
    return icaltime_from_timet_with_zone(static_cast<time_t>(unixSeconds), 0,
                                         icaltimezone_get_utc_timezone());
}

// Appends an X-property without removing earlier ones of that name, so callers clear the old
// property first.
void addX(icalcomponent* event, const char* name, const std::string& value) {
    icalproperty* property = icalproperty_new_x(value.c_str());
    icalproperty_set_x_name(property, name);
    icalcomponent_add_property(event, property);
}

} // namespace

// A time property on the zone's clock: a date, a floating time, UTC, or a TZID, spelt as
// `tzid` when the event already names the zone its own way.
icalproperty* timeProperty(icalproperty* (*make)(icaltimetype), const LocalDateTime& wall,
                           bool allDay, const Zone& zone, const std::string& tzid) {
    // icalTime gives a bare date for all-day appointments and a floating time otherwise. Only the
    // UTC and named-zone cases below change it.
    icaltimetype time = icalTime(wall, allDay);
    if (allDay || zone.name.empty())
        return make(time);
    // A UTC zone is written as an instant with Z rather than as TZID=UTC: the wall time is turned
    // into Unix seconds on the zone's clock, then back into a UTC time.
    if (zone.name == "UTC")
        return make(utcTime(timeZones::toUtc(wall, zone.name, zone.definition)));
    icalproperty* property = make(time);
    // An empty `tzid` falls back to the zone's own name, which is how freshly built events are
    // written.
    icalproperty_add_parameter(
        property, icalparameter_new_tzid(tzid.empty() ? zone.name.c_str() : tzid.c_str()));
    return property;
}

// The rule as RFC 5545 wants it: a zoned or UTC series ends at an UNTIL in UTC.
icalproperty* ruleProperty(const std::string& text, bool allDay, const Zone& zone) {
    // The unchanged rule line, used whenever the UNTIL needs no conversion or cannot be converted.
    const std::string line = "RRULE:" + text;
    // Dates and floating times leave UNTIL exactly as written.
    if (allDay || zone.name.empty())
        return icalproperty_new_from_string(line.c_str());
    icalrecurrencetype rule = icalrecurrencetype_from_string(text.c_str());
    // A rule that does not parse, has no UNTIL, ends on a date, or already ends in UTC is passed
    // through as text.
    if (rule.freq == ICAL_NO_RECURRENCE || icaltime_is_null_time(rule.until) ||
        rule.until.is_date || icaltime_is_utc(rule.until))
        return icalproperty_new_from_string(line.c_str());
    // The seconds are left out of the wall time and added back to the converted result, so an
    // UNTIL of 23:59:59 keeps its 59 seconds.
    const LocalDateTime wall{rule.until.year, rule.until.month,  rule.until.day,
                             rule.until.hour, rule.until.minute, 0};
    // An UNTIL that is no real wall time, such as day 31 of a 30-day month, keeps the rule's own
    // text.
    if (!scheduleTime::isValid(wall))
        return icalproperty_new_from_string(line.c_str());
    // UNTIL is rewritten as the UTC instant of its wall time in the series' zone, so 18:00 in a
    // zone two hours ahead of UTC becomes 16:00Z.
    rule.until = utcTime(timeZones::toUtc(wall, zone.name, zone.definition) + rule.until.second);
    return icalproperty_new_rrule(rule);
}

// Replaces every property of `kind` with at most one new one; empty text leaves the event without
// that property.
void setText(icalcomponent* event, icalproperty_kind kind, icalproperty* (*make)(const char*),
             const std::string& text) {
    removeProperties(event, kind);
    if (!text.empty())
        icalcomponent_add_property(event, make(text.c_str()));
}

// DURATION is removed along with both ends because the event is always written with DTSTART and
// DTEND, and a leftover DURATION would contradict the new DTEND.
void setTimes(icalcomponent* event, const AppointmentFields& fields, const Zone& zone,
              const std::string& tzid) {
    removeProperties(event, ICAL_DTSTART_PROPERTY);
    removeProperties(event, ICAL_DTEND_PROPERTY);
    removeProperties(event, ICAL_DURATION_PROPERTY);
    icalcomponent_add_property(
        event, timeProperty(icalproperty_new_dtstart, fields.start, fields.allDay, zone, tzid));
    icalcomponent_add_property(
        event, timeProperty(icalproperty_new_dtend, fields.end, fields.allDay, zone, tzid));
}

// TRANSP is transparent only for Free, and Tentative, Busy and out-of-office are all opaque. The
// finer distinction lives only in the busy-status X-property written next to it.
void setShowTimeAs(icalcomponent* event, ShowTimeAs showTimeAs) {
    removeProperties(event, ICAL_TRANSP_PROPERTY);
    removeXProperties(event, busyStatusProperty);
    icalcomponent_add_property(event, icalproperty_new_transp(showTimeAs == ShowTimeAs::Free
                                                                  ? ICAL_TRANSP_TRANSPARENT
                                                                  : ICAL_TRANSP_OPAQUE));
    addX(event, busyStatusProperty, busyStatusText(showTimeAs));
}

// Label 0 means no label, so no X-property is written for it.
void setLabel(icalcomponent* event, int label) {
    removeXProperties(event, labelProperty);
    if (label != 0)
        addX(event, labelProperty, std::to_string(label));
}

namespace {

// A trigger relative to the event's start: the null time makes the duration the part that counts,
// and the minutes are negated, so 15 minutes becomes -900 seconds, i.e. 15 minutes before.
icalproperty* triggerBefore(int minutes) {
    icaltriggertype trigger{};
    trigger.time = icaltime_null_time();
    trigger.duration = icaldurationtype_from_int(-minutes * 60);
    return icalproperty_new_trigger(trigger);
}

// A DISPLAY alarm needs a DESCRIPTION, so an appointment without a subject gets "Reminder" there.
icalcomponent* newAlarm(const AppointmentFields& fields) {
    icalcomponent* alarm = icalcomponent_new_valarm();
    icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
    icalcomponent_add_property(alarm, triggerBefore(fields.reminderMinutes));
    icalcomponent_add_property(
        alarm,
        icalproperty_new_description(fields.subject.empty() ? "Reminder" : fields.subject.c_str()));
    return alarm;
}

} // namespace

// The reminder is the first alarm: its trigger changes, and other alarms stay. Without a
// reminder no alarm stays, or the next would be read as the reminder.
void setReminder(icalcomponent* event, const AppointmentFields& fields) {
    // The alarms are gathered into a vector before any is removed, so removal and freeing do not
    // disturb the walk over the event's children.
    std::vector<icalcomponent*> alarms = componentsOf(event, ICAL_VALARM_COMPONENT);
    if (!fields.reminder) {
        for (icalcomponent* alarm : alarms) {
            icalcomponent_remove_component(event, alarm);
            icalcomponent_free(alarm);
        }
        return;
    }
    if (alarms.empty()) {
        icalcomponent_add_component(event, newAlarm(fields));
        return;
    }
    // Only the trigger of the first alarm is replaced; its ACTION, DESCRIPTION and any other
    // properties stay as the source had them.
    removeProperties(alarms.front(), ICAL_TRIGGER_PROPERTY);
    icalcomponent_add_property(alarms.front(), triggerBefore(fields.reminderMinutes));
}

// Builds a VEVENT from nothing, so each setter's removal finds nothing to remove. The alarm is
// added directly, since a fresh event has no alarm to adjust.
icalcomponent* eventOf(const std::string& uid, const AppointmentFields& fields,
                       const icaltimetype& stamp, const Zone& zone) {
    icalcomponent* event = icalcomponent_new_vevent();
    icalcomponent_add_property(event, icalproperty_new_uid(uid.c_str()));
    icalcomponent_add_property(event, icalproperty_new_dtstamp(stamp));
    setTimes(event, fields, zone);
    setText(event, ICAL_SUMMARY_PROPERTY, icalproperty_new_summary, fields.subject);
    setText(event, ICAL_LOCATION_PROPERTY, icalproperty_new_location, fields.location);
    setText(event, ICAL_DESCRIPTION_PROPERTY, icalproperty_new_description, fields.message);
    setShowTimeAs(event, fields.showTimeAs);
    setLabel(event, fields.label);
    if (fields.reminder)
        icalcomponent_add_component(event, newAlarm(fields));
    return event;
}

namespace {

// The appointment as new events: the series, and one event per moved occurrence.
std::vector<icalcomponent*> freshEvents(const Appointment& appointment, const icaltimetype& stamp) {
    // zoneOf gives all-day appointments an empty zone, so their start, end and exceptions are
    // written as dates.
    const Zone zone = zoneOf(appointment);
    std::vector<icalcomponent*> events;
    icalcomponent* event = eventOf(appointment.uid, appointment, stamp, zone);
    if (appointment.recurs()) {
        // ruleProperty can yield null when the rule text does not parse as a property; the series
        // is then written without a rule rather than with a null property.
        if (icalproperty* rule = ruleProperty(appointment.rule, appointment.allDay, zone))
            icalcomponent_add_property(event, rule);
        // Deleted occurrences go out as EXDATEs in the same form and zone as DTSTART, so they
        // match the starts the rule generates.
        for (const LocalDateTime& original : appointment.deletedOccurrences)
            icalcomponent_add_property(
                event, timeProperty(icalproperty_new_exdate, original, appointment.allDay, zone));
    }
    events.push_back(event);
    for (const MovedOccurrence& moved : appointment.movedOccurrences) {
        // A moved occurrence made all-day is written as dates; a timed one keeps the series' zone.
        const Zone own = moved.fields.allDay ? Zone{} : zone;
        icalcomponent* single = eventOf(appointment.uid, moved.fields, stamp, own);
        // RECURRENCE-ID names the occurrence's place in the series, so it uses the series' all-day
        // flag and zone, not the moved fields. The shared UID ties it to the series.
        icalcomponent_add_property(single,
                                   timeProperty(icalproperty_new_recurrenceid, moved.originalStart,
                                                appointment.allDay, zone));
        events.push_back(single);
    }
    return events;
}

} // namespace

} // namespace icalendar

using namespace icalendar;

std::string formatICalendar(const std::vector<Appointment>& appointments,
                            const LocalDateTime& now) {
    // `now` is on the user's clock; DTSTAMP must be UTC, so it is converted before every event
    // shares it.
    const icaltimetype stamp = utcTime(scheduleTime::utcFromLocal(now));
    std::vector<std::pair<Component, bool>> sources;
    sources.reserve(appointments.size());
    for (const Appointment& appointment : appointments) {
        // `changed` starts true and is handed to patchedSource. An appointment without a source
        // keeps an empty Component and is written as fresh events further down.
        bool changed = true;
        Component source;
        if (!appointment.source.empty())
            source = patchedSource(appointment, stamp, changed);
        sources.emplace_back(std::move(source), changed);
    }
    // One appointment with its source goes out as that calendar, as it is when unchanged.
    if (appointments.size() == 1 && sources.front().first) {
        if (!sources.front().second)
            return appointments.front().source;
        return textOfComponent(sources.front().first.get());
    }

    // Several appointments, or one without a source, share one new VCALENDAR carrying this
    // writer's own PRODID and VERSION.
    Component calendar(icalcomponent_new_vcalendar());
    icalcomponent_add_property(calendar.get(), icalproperty_new_prodid(productId));
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    std::vector<icalcomponent*> events;
    for (std::size_t i = 0; i < appointments.size(); ++i) {
        const Appointment& appointment = appointments[i];
        if (icalcomponent* source = sources[i].first.get()) {
            // A source's VTIMEZONEs are copied once per TZID, so when sources define the same TZID
            // differently, the first appointment's definition wins. Clones are taken because the
            // sources are freed when `sources` goes away.
            for (icalcomponent* zone : componentsOf(source, ICAL_VTIMEZONE_COMPONENT)) {
                icalproperty* id = icalcomponent_get_first_property(zone, ICAL_TZID_PROPERTY);
                const char* tzid = id != nullptr ? icalproperty_get_tzid(id) : nullptr;
                if (tzid != nullptr && definitionIn(calendar.get(), tzid) == nullptr)
                    icalcomponent_add_component(calendar.get(), icalcomponent_new_clone(zone));
            }
            // Events are held back and added after the loop. Source zones are appended as they
            // come, and adding events last keeps every VTIMEZONE ahead of every VEVENT.
            for (icalcomponent* event : componentsOf(source, ICAL_VEVENT_COMPONENT))
                events.push_back(icalcomponent_new_clone(event));
            continue;
        }
        // Fresh events get their zone from the appointment's own definition or the library's
        // built-in zone; addZoneOnce skips floating times, UTC and zones already present.
        addZoneOnce(calendar.get(), zoneOf(appointment));
        for (icalcomponent* event : freshEvents(appointment, stamp))
            events.push_back(event);
    }
    for (icalcomponent* event : events)
        icalcomponent_add_component(calendar.get(), event);
    return textOfComponent(calendar.get());
}

} // namespace kelvaro
