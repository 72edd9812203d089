// SPDX-License-Identifier: GPL-3.0-or-later
// Reading iCalendar text into appointments: VCALENDAR by VCALENDAR, VEVENT by VEVENT, with
// the zones their times are written in.
#include "core/base/error.h"
#include "core/schedule/appointment_check.h"
#include "core/schedule/icalendar.h"
#include "core/schedule/icalendar_internal.h"
#include "core/schedule/schedule_time.h"
#include "core/schedule/time_zones.h"

#include <algorithm>
#include <charconv>
#include <map>

namespace kelvaro {

namespace icalendar {

namespace {

using scheduleTime::addMinutes;
using scheduleTime::wallMinutes;

// Turns iCalendar text into appointments, one VCALENDAR at a time. CalendarReader first reads each
// VEVENT without a RECURRENCE-ID as a series or single appointment, with its zone, rule and
// EXDATEs. It then attaches each occurrence event to the series of the same UID as a moved or
// cancelled occurrence. An occurrence event whose series is not in the file becomes an appointment
// of its own. Events that cannot be read are collected as refusals with a name and a reason, while
// unknown zones only produce notes. readICalendar checks every result as the store would and gives
// each one a source cut from its calendar; parseICalendar throws on the first refusal instead.
std::string inQuotes(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

std::optional<ShowTimeAs> busyStatus(std::string_view text) {
    if (text == "FREE")
        return ShowTimeAs::Free;
    if (text == "TENTATIVE")
        return ShowTimeAs::Tentative;
    if (text == "BUSY")
        return ShowTimeAs::Busy;
    if (text == "OOF")
        return ShowTimeAs::OutOfOffice;
    return std::nullopt;
}

// Returns the first X-property with this exact name, or empty when there is none.
std::string xValue(icalcomponent* event, std::string_view name) {
    std::string found;
    eachProperty(event, ICAL_X_PROPERTY, [&](icalproperty* property) {
        const char* own = icalproperty_get_x_name(property);
        if (found.empty() && own != nullptr && name == own)
            found = textOf(icalproperty_get_value_as_string(property));
    });
    return found;
}

// A rule that repeats more often than once a minute: the calendar would show thousands of
// occurrences a day.
bool tooFrequent(const icalrecurrencetype& rule) {
    // SECONDLY always repeats more than once a minute; MINUTELY does so only with more than one
    // BYSECOND value.
    if (rule.freq == ICAL_SECONDLY_RECURRENCE)
        return true;
    if (rule.freq != ICAL_MINUTELY_RECURRENCE)
        return false;
    int seconds = 0;
    // The BYSECOND array ends at the first ICAL_RECURRENCE_ARRAY_MAX entry.
    for (int i = 0; i < ICAL_BY_SECOND_SIZE && rule.by_second[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
        ++seconds;
    return seconds > 1;
}

} // namespace

// An event is named by its quoted SUMMARY, else its quoted UID, else "event N", where N is its
// position counted across the whole file.
std::string CalendarReader::nameOf(icalcomponent* event, int position) const {
    const char* summary = icalcomponent_get_summary(event);
    if (summary != nullptr && *summary != '\0')
        return inQuotes(summary);
    const char* uid = icalcomponent_get_uid(event);
    if (uid != nullptr && *uid != '\0')
        return inQuotes(uid);
    return "event " + std::to_string(position);
}

// The zone a time of the file is written in: nullopt for a floating time.
std::optional<Zone> CalendarReader::zoneOf(icalproperty* property, icaltimetype time) {
    // The order: UTC times, then floating times without a TZID, UTC names, zones the system knows,
    // mapped names, and finally a VTIMEZONE in this calendar the zone code accepts.
    if (icaltime_is_utc(time))
        return Zone{"UTC", {}};
    const char* raw = property != nullptr ? tzidOf(property) : nullptr;
    if (raw == nullptr || *raw == '\0')
        return std::nullopt;
    const std::string tzid = raw;
    if (isUtcName(tzid))
        return Zone{"UTC", {}};
    if (systemKnows(tzid))
        return Zone{tzid, {}};
    if (const auto mapped = knownZoneFor(tzid))
        return Zone{*mapped, {}};
    if (icalcomponent* defined = definitionIn(calendar_, tzid)) {
        std::string definition = zoneText(defined);
        if (timeZones::isKnown(tzid, definition))
            return Zone{tzid, std::move(definition)};
    }
    // An unknown zone is not refused: its times are read as UTC, and the user is told once per
    // distinct message.
    const std::string note =
        current_ + ": the time zone " + inQuotes(tzid) + " is unknown; its times are read as UTC";
    if (noted_.insert(note).second)
        notes_.push_back(note);
    return Zone{"UTC", {}};
}

// A time of the file on the wall clock of `to`; a floating one is taken as that clock's.
std::optional<LocalDateTime> CalendarReader::timeOf(icalproperty* property, icaltimetype time,
                                                    const Zone& to) {
    // A null or invalid time yields nullopt; callers turn that into a refusal or skip it.
    if (icaltime_is_null_time(time) || !icaltime_is_valid_time(time))
        return std::nullopt;
    // Seconds are dropped. A date keeps midnight and is never converted, since a date has no zone.
    LocalDateTime wall{time.year, time.month, time.day, 0, 0, 0};
    if (!time.is_date) {
        wall.hour = time.hour;
        wall.minute = time.minute;
        const auto from = zoneOf(property, time);
        if (!scheduleTime::isValid(wall))
            return std::nullopt;
        // A time in another zone is carried through UTC onto `to`'s clock; a floating time
        // (nullopt) keeps its wall clock.
        if (from && *from != to)
            wall = timeZones::fromUtc(timeZones::toUtc(wall, from->name, from->definition), to.name,
                                      to.definition);
    }
    if (!scheduleTime::isValid(wall))
        return std::nullopt;
    return wall;
}

// The fields of an event over those it inherits (a moved occurrence starts from its
// series'); the start is known, the rest only when the event has it.
AppointmentFields CalendarReader::fieldsOf(icalcomponent* event, const AppointmentFields& inherited,
                                           const LocalDateTime& start, bool allDay,
                                           const Zone& zone) {
    AppointmentFields fields = inherited;
    // The inherited length lets an occurrence event without an end keep its series' length; for
    // example, a 10:00–11:00 series moved to 14:00 ends at 15:00.
    const std::int64_t inheritedLength = wallMinutes(inherited.end) - wallMinutes(inherited.start);
    fields.start = start;
    fields.allDay = allDay;

    if (icalcomponent_get_first_property(event, ICAL_SUMMARY_PROPERTY) != nullptr)
        fields.subject = textOf(icalcomponent_get_summary(event));
    if (icalcomponent_get_first_property(event, ICAL_LOCATION_PROPERTY) != nullptr)
        fields.location = textOf(icalcomponent_get_location(event));
    if (icalcomponent_get_first_property(event, ICAL_DESCRIPTION_PROPERTY) != nullptr)
        fields.message = textOf(icalcomponent_get_description(event));

    std::optional<LocalDateTime> end;
    if (icalproperty* property = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY)) {
        end = timeOf(property, icalproperty_get_dtend(property), zone);
        if (!end)
            throw Refusal{"DTEND is not a date"};
    }
    if (end) {
        // An all-day end is cut to its day.
        fields.end = allDay ? scheduleTime::dayOf(*end) : *end;
    } else if (icalproperty* duration =
                   icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY)) {
        // DURATION is in seconds; partial minutes are dropped.
        fields.end =
            addMinutes(start, icaldurationtype_as_int(icalproperty_get_duration(duration)) / 60);
    } else if (inheritedLength > 0 && inherited.allDay == allDay) {
        fields.end = addMinutes(start, inheritedLength);
    } else {
        // RFC 5545: an all-day event without an end lasts its day; a timed one has no length.
        fields.end = allDay ? scheduleTime::addDays(start, 1) : start;
    }

    // The label is taken only when it is a whole non-negative decimal number; anything else leaves
    // the inherited label.
    const std::string label = xValue(event, labelProperty);
    if (!label.empty()) {
        int value = 0;
        const auto [last, error] =
            std::from_chars(label.data(), label.data() + label.size(), value);
        if (error == std::errc{} && last == label.data() + label.size() && value >= 0)
            fields.label = value;
    }

    // The X busy status wins over TRANSP, which only tells free from busy.
    if (const auto status = busyStatus(xValue(event, busyStatusProperty))) {
        fields.showTimeAs = *status;
    } else if (icalproperty* transp =
                   icalcomponent_get_first_property(event, ICAL_TRANSP_PROPERTY)) {
        fields.showTimeAs = icalproperty_get_transp(transp) == ICAL_TRANSP_TRANSPARENT
                                ? ShowTimeAs::Free
                                : ShowTimeAs::Busy;
    }
    // STATUS:TENTATIVE counts only when no X busy status was given.
    if (icalcomponent_get_status(event) == ICAL_STATUS_TENTATIVE &&
        xValue(event, busyStatusProperty).empty())
        fields.showTimeAs = ShowTimeAs::Tentative;

    // Every event, a moved occurrence too, carries its own alarm or has none.
    fields.reminder = false;
    // Only the first VALARM and its first TRIGGER are read.
    if (icalcomponent* alarm = icalcomponent_get_first_component(event, ICAL_VALARM_COMPONENT)) {
        if (icalproperty* trigger =
                icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY)) {
            const icaltriggertype when = icalproperty_get_trigger(trigger);
            std::optional<LocalDateTime> moment;
            // An absolute trigger is a time; otherwise the duration is counted from the start, or
            // from the end when RELATED=END.
            if (!icaltime_is_null_time(when.time)) {
                moment = timeOf(trigger, when.time, zone);
            } else {
                icalparameter* related =
                    icalproperty_get_first_parameter(trigger, ICAL_RELATED_PARAMETER);
                const bool fromEnd =
                    related != nullptr && icalparameter_get_related(related) == ICAL_RELATED_END;
                moment = addMinutes(fromEnd ? fields.end : fields.start,
                                    icaldurationtype_as_int(when.duration) / 60);
            }
            if (moment) {
                // For example, -PT15M from the start gives 15 minutes before; -PT15M from the end
                // of a one-hour event gives -45, which is clamped to 0.
                const std::int64_t before = wallMinutes(fields.start) - wallMinutes(*moment);
                fields.reminder = true;
                fields.reminderMinutes =
                    static_cast<int>(std::clamp<std::int64_t>(before, 0, maxReminderMinutes));
            }
        }
    }
    return fields;
}

// The series' rule on its own clock: an UNTIL in UTC becomes a wall time of the series'
// zone, and takes the form of the start (a date for an all-day series).
std::string CalendarReader::ruleOf(icalproperty* property, const Zone& zone, bool allDay) {
    icalrecurrencetype rule = icalproperty_get_rrule(property);
    // A property that libical cannot parse comes back with no frequency.
    if (rule.freq == ICAL_NO_RECURRENCE)
        throw Refusal{"RRULE cannot be read"};
    if (tooFrequent(rule))
        throw Refusal{"it repeats more often than once a minute"};
    if (!icaltime_is_null_time(rule.until)) {
        // The seconds are kept here because timeOf drops them.
        const int second = rule.until.second;
        const auto until = timeOf(property, rule.until, zone);
        icaltimetype wall = icaltime_null_time();
        if (until) {
            wall.year = until->year;
            wall.month = until->month;
            wall.day = until->day;
            // A date UNTIL on a timed series keeps that whole day, up to 23:59:59.
            if (rule.until.is_date && !allDay) {
                wall.hour = 23;
                wall.minute = 59;
                wall.second = 59;
            } else if (!allDay) {
                wall.hour = until->hour;
                wall.minute = until->minute;
                wall.second = second;
            }
        }
        // UNTIL takes the form of the start: a date for an all-day series, otherwise a date-time.
        wall.is_date = allDay ? 1 : 0;
        rule.until = wall;
    }
    return owned(icalrecurrencetype_as_string_r(&rule));
}

std::vector<LocalDateTime> CalendarReader::exdatesOf(icalcomponent* event, const Zone& zone,
                                                     bool allDay, const LocalDateTime& start) {
    std::vector<LocalDateTime> exdates;
    eachProperty(event, ICAL_EXDATE_PROPERTY, [&](icalproperty* exdate) {
        const icaltimetype time = icalproperty_get_exdate(exdate);
        const auto original = timeOf(exdate, time, zone);
        if (!original)
            throw Refusal{"EXDATE is not a date"};
        // An exception given as a date removes that day's occurrence.
        LocalDateTime at = *original;
        // Both adjustments give the same values as recurrenceIdOf, so EXDATEs and occurrence
        // events compare equal for the same occurrence.
        if (time.is_date && !allDay) {
            at.hour = start.hour;
            at.minute = start.minute;
        }
        // An all-day series has days, whatever time of the day an exception names.
        if (allDay)
            at.hour = at.minute = at.second = 0;
        // Repeated exceptions are listed once.
        if (std::find(exdates.begin(), exdates.end(), at) == exdates.end())
            exdates.push_back(at);
    });
    return exdates;
}

std::optional<LocalDateTime> CalendarReader::recurrenceIdOf(icalcomponent* event, const Zone& zone,
                                                            const LocalDateTime& seriesStart,
                                                            bool allDay) {
    icalproperty* property = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY);
    if (property == nullptr)
        return std::nullopt;
    const icaltimetype time = icalproperty_get_recurrenceid(property);
    // An unreadable RECURRENCE-ID yields nullopt, and read refuses the event.
    auto at = timeOf(property, time, zone);
    if (!at)
        return std::nullopt;
    if (time.is_date && !allDay) {
        at->hour = seriesStart.hour;
        at->minute = seriesStart.minute;
    }
    if (allDay)
        at->hour = at->minute = at->second = 0;
    return at;
}

AppointmentFields CalendarReader::overrideFields(icalcomponent* event, const Read& owner,
                                                 const AppointmentFields& series) {
    icalproperty* property = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
    if (property == nullptr)
        throw Refusal{"DTSTART is missing"};
    const icaltimetype time = icalproperty_get_dtstart(property);
    const auto start = timeOf(property, time, owner.zone);
    if (!start)
        throw Refusal{"DTSTART is not a date"};
    // An occurrence's own event stands for the whole occurrence: a location, message or
    // label it does not give is none, not the series' (an emptied one would come back).
    AppointmentFields inherited = series;
    inherited.location.clear();
    inherited.message.clear();
    inherited.label = 0;
    // Whether the occurrence is all-day comes from its own DTSTART, which may differ from the
    // series'.
    return fieldsOf(event, inherited, *start, time.is_date != 0, owner.zone);
}

// Series come first and occurrence events second, so every occurrence can find its series wherever
// it stands in the file.
std::vector<CalendarReader::Read> CalendarReader::read() {
    std::vector<Read> result;
    std::map<std::string, std::size_t> series;
    std::vector<std::pair<icalcomponent*, int>> overrides;
    // Series refused: their occurrences' events go with them, named once.
    std::set<std::string> refusedUids;
    const auto refuse = [&](const std::string& name, const std::string& reason) {
        refused_.push_back(name + ": " + reason);
    };

    eachComponent(calendar_, ICAL_VEVENT_COMPONENT, [&](icalcomponent* event) {
        // `position_` is shared through the constructor, so positions keep counting across the
        // calendars of one file.
        const int position = ++position_;
        if (icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY) != nullptr) {
            overrides.emplace_back(event, position);
            return;
        }
        Read read;
        read.position = position;
        // `current_` names the event in zone notes written while it is read.
        read.name = current_ = nameOf(event, position);
        try {
            if (const auto fault = eventFault(event))
                throw Refusal{*fault};
            icalproperty* property = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
            if (property == nullptr)
                throw Refusal{"DTSTART is missing"};
            const icaltimetype time = icalproperty_get_dtstart(property);
            const bool allDay = time.is_date != 0;
            if (!allDay)
                read.zone = zoneOf(property, time).value_or(Zone{});
            const auto start = timeOf(property, time, read.zone);
            if (!start)
                throw Refusal{"DTSTART is not a date"};
            Appointment& appointment = read.appointment;
            appointment.uid = textOf(icalcomponent_get_uid(event));
            // Only the AppointmentFields part is assigned; the UID set above stays.
            static_cast<AppointmentFields&>(appointment) =
                fieldsOf(event, AppointmentFields{}, *start, allDay, read.zone);
            appointment.timeZone = read.zone.name;
            appointment.zoneDefinition = read.zone.definition;
            if (icalproperty* rule = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY)) {
                appointment.rule = ruleOf(rule, read.zone, allDay);
                read.exdates = exdatesOf(event, read.zone, allDay, *start);
                appointment.deletedOccurrences = read.exdates;
            }
        } catch (const Refusal& refusal) {
            refuse(read.name, refusal.reason);
            refusedUids.insert(textOf(icalcomponent_get_uid(event)));
            return;
        }
        read.series = event;
        const std::string& uid = read.appointment.uid;
        // The first series with a UID owns its occurrence events; a later one with the same UID is
        // still read, but gets none.
        if (!uid.empty() && !series.contains(uid))
            series.emplace(uid, result.size());
        result.push_back(std::move(read));
    });

    for (const auto& [event, position] : overrides) {
        const std::string name = current_ = nameOf(event, position);
        const std::string uid = textOf(icalcomponent_get_uid(event));
        const auto found = series.find(uid);
        // Occurrence events of a refused series are skipped silently, because the series was
        // already named.
        if (found == series.end() && refusedUids.contains(uid))
            continue;
        try {
            if (const auto fault = eventFault(event))
                throw Refusal{*fault};
            if (found == series.end() || !result[found->second].appointment.recurs()) {
                // An occurrence event of a series that does not repeat is ignored.
                if (found != series.end())
                    continue;
                // An occurrence whose series is not in the file still is an appointment.
                Read single;
                single.position = position;
                single.name = name;
                icalproperty* property =
                    icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
                if (property == nullptr)
                    throw Refusal{"DTSTART is missing"};
                const icaltimetype time = icalproperty_get_dtstart(property);
                if (!time.is_date)
                    single.zone = zoneOf(property, time).value_or(Zone{});
                const auto start = timeOf(property, time, single.zone);
                if (!start)
                    throw Refusal{"DTSTART is not a date"};
                single.appointment.uid = uid;
                static_cast<AppointmentFields&>(single.appointment) =
                    fieldsOf(event, AppointmentFields{}, *start, time.is_date != 0, single.zone);
                single.appointment.timeZone = single.zone.name;
                single.appointment.zoneDefinition = single.zone.definition;
                single.series = event;
                // Registered so that later occurrence events with this UID find a non-repeating
                // appointment and are skipped.
                series.emplace(uid, result.size());
                result.push_back(std::move(single));
                continue;
            }
            Read& owner = result[found->second];
            Appointment& appointment = owner.appointment;
            const auto at =
                recurrenceIdOf(event, owner.zone, appointment.start, appointment.allDay);
            if (!at)
                throw Refusal{"RECURRENCE-ID is not a date"};
            const bool cancelled = icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED;
            std::optional<AppointmentFields> fields;
            if (!cancelled)
                fields = overrideFields(event, owner, appointment);
            // A later event for the same occurrence replaces an earlier one, and an EXDATE for it
            // gives way to the event.
            std::erase(appointment.deletedOccurrences, *at);
            std::erase_if(appointment.movedOccurrences,
                          [&](const MovedOccurrence& moved) { return moved.originalStart == *at; });
            std::erase_if(owner.overrides,
                          [&](const Read::Override& kept) { return kept.original == *at; });
            owner.overrides.push_back({*at, event, cancelled});
            if (cancelled)
                appointment.deletedOccurrences.push_back(*at);
            else
                appointment.movedOccurrences.push_back(MovedOccurrence{*at, *fields});
        } catch (const Refusal& refusal) {
            refuse(name, refusal.reason);
        }
    }
    // In the order of the file, as they were written.
    std::stable_sort(result.begin(), result.end(),
                     [](const Read& a, const Read& b) { return a.position < b.position; });
    return result;
}

} // namespace icalendar

using namespace icalendar;

ParsedCalendar readICalendar(std::string_view text) {
    ParsedCalendar result;
    // A file in another code page is read in it, and the user told.
    std::string decoded;
    // Text in another code page is decoded into `decoded`, and a note is added.
    text = inUtf8(text, decoded, result.notes);
    CalendarText parsed = parseText(text);
    if (!parsed.root)
        throw Error("It is not an iCalendar file");
    if (parsed.calendars.empty())
        throw Error("It is not an iCalendar file: it has no VCALENDAR");
    // One counter for all calendars, so "event N" names are unique in the file.
    int position = 0;
    for (icalcomponent* calendar : parsed.calendars) {
        CalendarReader reader(calendar, result.refused, result.notes, position);
        for (CalendarReader::Read& read : reader.read()) {
            // Checked as the store would, so one it would refuse is named here, not left to
            // keep the others out.
            try {
                Appointment checked = read.appointment;
                // An empty UID gets a placeholder only for the check; the imported appointment
                // keeps it empty.
                if (checked.uid.empty())
                    checked.uid = "-";
                checkAppointment(checked);
            } catch (const Error& e) {
                std::string reason = e.what();
                const std::string prefix = detail::describe(read.appointment);
                // A reason that begins with the appointment's description is reworded to start
                // with "it", since the event's name already precedes it.
                if (reason.starts_with(prefix))
                    reason = "it" + reason.substr(prefix.size());
                result.refused.push_back(read.name + ": " + reason);
                continue;
            }
            // The source holds the series event and its occurrence events, cut from their
            // calendar.
            std::vector<icalcomponent*> events{read.series};
            for (const auto& own : read.overrides)
                events.push_back(own.event);
            read.appointment.source = sourceOf(calendar, events, {});
            result.appointments.push_back(std::move(read.appointment));
        }
    }
    return result;
}

std::vector<Appointment> parseICalendar(std::string_view text) {
    // Notes are dropped here, and any refusal fails the whole text, naming only the first.
    ParsedCalendar parsed = readICalendar(text);
    if (!parsed.refused.empty())
        throw Error("The event " + parsed.refused.front());
    return std::move(parsed.appointments);
}

} // namespace kelvaro
