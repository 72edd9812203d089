// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/schedule/icalendar.h"

#include "core/error.h"
#include "core/schedule/ical_time.h"
#include "core/schedule/schedule_time.h"
#include "core/text/file_io.h"

#include <algorithm>
#include <charconv>
#include <libical/ical.h>
#include <map>
#include <memory>

namespace kelvaro {

namespace {

using scheduleTime::addMinutes;
using scheduleTime::wallMinutes;

constexpr const char* productId = "-//Ostrafen//Kelvaro 2.0//EN";
constexpr const char* labelProperty = "X-KELVARO-LABEL";
// The busy state other calendar programs read and write besides TRANSP, which only knows
// free and busy.
constexpr const char* busyStatusProperty = "X-MICROSOFT-CDO-BUSYSTATUS";

struct ComponentFree {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

std::string owned(char* text) {
    if (text == nullptr)
        return {};
    std::string result(text);
    icalmemory_free_buffer(text);
    return result;
}

template <typename Visit>
void eachComponent(icalcomponent* parent, icalcomponent_kind kind, Visit&& visit) {
    for (icalcomponent* child = icalcomponent_get_first_component(parent, kind); child != nullptr;
         child = icalcomponent_get_next_component(parent, kind))
        visit(child);
}

template <typename Visit>
void eachProperty(icalcomponent* component, icalproperty_kind kind, Visit&& visit) {
    for (icalproperty* property = icalcomponent_get_first_property(component, kind);
         property != nullptr; property = icalcomponent_get_next_property(component, kind))
        visit(property);
}

// libical does not stop at a fault: it notes it as an X-LIC-ERROR property where it was
// found and goes on. The first one found is the file's fault.
std::string firstFault(icalcomponent* component) {
    std::string fault;
    eachProperty(component, ICAL_XLICERROR_PROPERTY, [&](icalproperty* property) {
        if (fault.empty()) {
            const char* text = icalproperty_get_xlicerror(property);
            fault = text != nullptr ? text : "an unreadable line";
        }
    });
    if (!fault.empty())
        return fault;
    eachComponent(component, ICAL_ANY_COMPONENT, [&](icalcomponent* child) {
        if (fault.empty())
            fault = firstFault(child);
    });
    return fault;
}

std::string eventName(icalcomponent* event) {
    const char* summary = icalcomponent_get_summary(event);
    const char* uid = icalcomponent_get_uid(event);
    if (summary != nullptr && *summary != '\0')
        return "The event \"" + std::string(summary) + "\"";
    if (uid != nullptr && *uid != '\0')
        return "The event \"" + std::string(uid) + "\"";
    return "An event";
}

// Where a zone's rules come from: the calendar's own VTIMEZONE, else the system's zone of
// that name. An unknown zone leaves the time floating: the best guess is the user's clock.
icaltimezone* zoneOf(icalproperty* property, icalcomponent* calendar) {
    icalparameter* parameter = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    if (parameter == nullptr)
        return nullptr;
    const char* tzid = icalparameter_get_tzid(parameter);
    if (tzid == nullptr)
        return nullptr;
    if (calendar != nullptr)
        if (icaltimezone* own = icalcomponent_get_timezone(calendar, tzid))
            return own;
    return icaltimezone_get_builtin_timezone(tzid);
}

// A time of the file on the local wall clock; nothing when it is not a real time.
std::optional<LocalDateTime> localOf(icaltimetype time, icaltimezone* zone) {
    if (icaltime_is_null_time(time) || !icaltime_is_valid_time(time))
        return std::nullopt;
    LocalDateTime local;
    if (time.is_date) {
        local = LocalDateTime{time.year, time.month, time.day, 0, 0, 0};
    } else if (icaltime_is_utc(time) || zone != nullptr) {
        const icaltimezone* from = icaltime_is_utc(time) ? icaltimezone_get_utc_timezone() : zone;
        local = scheduleTime::localFromUtc(
            static_cast<std::int64_t>(icaltime_as_timet_with_zone(time, from)));
    } else {
        local = LocalDateTime{time.year, time.month, time.day, time.hour, time.minute, 0};
    }
    if (!scheduleTime::isValid(local))
        return std::nullopt;
    return local;
}

std::optional<LocalDateTime> propertyTime(icalcomponent* event, icalcomponent* calendar,
                                          icalproperty_kind kind) {
    icalproperty* property = icalcomponent_get_first_property(event, kind);
    if (property == nullptr)
        return std::nullopt;
    icalvalue* value = icalproperty_get_value(property);
    if (value == nullptr)
        return std::nullopt;
    return localOf(icalvalue_get_datetime(value), zoneOf(property, calendar));
}

// A text value as the store keeps it. iCalendar text may not hold control characters other
// than a tab (a line break travels escaped); a file that has them anyway would import a
// value that no export can write back, so they are dropped here.
std::string textOf(const char* text) {
    std::string kept;
    if (text == nullptr)
        return kept;
    for (const char* at = text; *at != '\0'; ++at) {
        const auto c = static_cast<unsigned char>(*at);
        if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F)
            continue;
        kept += *at;
    }
    return kept;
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

std::string xValue(icalcomponent* event, std::string_view name) {
    std::string found;
    eachProperty(event, ICAL_X_PROPERTY, [&](icalproperty* property) {
        const char* own = icalproperty_get_x_name(property);
        if (found.empty() && own != nullptr && name == own)
            found = textOf(icalproperty_get_value_as_string(property));
    });
    return found;
}

// The fields of an event over those it inherits (a moved occurrence starts from its
// series'); the start is known, the rest only when the event has it.
AppointmentFields fieldsOf(icalcomponent* event, icalcomponent* calendar,
                           const AppointmentFields& inherited, const LocalDateTime& start,
                           bool allDay) {
    AppointmentFields fields = inherited;
    const std::int64_t inheritedLength = wallMinutes(inherited.end) - wallMinutes(inherited.start);
    fields.start = start;
    fields.allDay = allDay;

    if (icalcomponent_get_first_property(event, ICAL_SUMMARY_PROPERTY) != nullptr)
        fields.subject = textOf(icalcomponent_get_summary(event));
    if (icalcomponent_get_first_property(event, ICAL_LOCATION_PROPERTY) != nullptr)
        fields.location = textOf(icalcomponent_get_location(event));
    if (icalcomponent_get_first_property(event, ICAL_DESCRIPTION_PROPERTY) != nullptr)
        fields.message = textOf(icalcomponent_get_description(event));

    if (const auto end = propertyTime(event, calendar, ICAL_DTEND_PROPERTY)) {
        fields.end = allDay ? scheduleTime::dayOf(*end) : *end;
    } else if (icalproperty* duration =
                   icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY)) {
        fields.end =
            addMinutes(start, icaldurationtype_as_int(icalproperty_get_duration(duration)) / 60);
    } else if (inheritedLength > 0 && inherited.allDay == allDay) {
        fields.end = addMinutes(start, inheritedLength);
    } else {
        // RFC 5545: an all-day event without an end lasts its day; a timed one has no length.
        fields.end = allDay ? scheduleTime::addDays(start, 1) : start;
    }

    const std::string label = xValue(event, labelProperty);
    if (!label.empty()) {
        int value = 0;
        const auto [last, error] =
            std::from_chars(label.data(), label.data() + label.size(), value);
        if (error == std::errc{} && last == label.data() + label.size() && value >= 0)
            fields.label = value;
    }

    if (const auto status = busyStatus(xValue(event, busyStatusProperty))) {
        fields.showTimeAs = *status;
    } else if (icalproperty* transp =
                   icalcomponent_get_first_property(event, ICAL_TRANSP_PROPERTY)) {
        fields.showTimeAs = icalproperty_get_transp(transp) == ICAL_TRANSP_TRANSPARENT
                                ? ShowTimeAs::Free
                                : ShowTimeAs::Busy;
    }
    if (icalcomponent_get_status(event) == ICAL_STATUS_TENTATIVE &&
        xValue(event, busyStatusProperty).empty())
        fields.showTimeAs = ShowTimeAs::Tentative;

    // Every event, a moved occurrence too, carries its own alarm or has none.
    fields.reminder = false;
    if (icalcomponent* alarm = icalcomponent_get_first_component(event, ICAL_VALARM_COMPONENT)) {
        if (icalproperty* trigger =
                icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY)) {
            const icaltriggertype when = icalproperty_get_trigger(trigger);
            std::optional<LocalDateTime> moment;
            if (!icaltime_is_null_time(when.time)) {
                moment = localOf(when.time, zoneOf(trigger, calendar));
            } else {
                icalparameter* related =
                    icalproperty_get_first_parameter(trigger, ICAL_RELATED_PARAMETER);
                const bool fromEnd =
                    related != nullptr && icalparameter_get_related(related) == ICAL_RELATED_END;
                moment = addMinutes(fromEnd ? fields.end : fields.start,
                                    icaldurationtype_as_int(when.duration) / 60);
            }
            if (moment) {
                const std::int64_t before = wallMinutes(fields.start) - wallMinutes(*moment);
                fields.reminder = true;
                fields.reminderMinutes =
                    static_cast<int>(std::clamp<std::int64_t>(before, 0, 525600));
            }
        }
    }
    return fields;
}

// The series' rule on the local clock: an UNTIL in UTC or another zone becomes local, and
// takes the form of the start (a date for an all-day series).
std::string localRule(icalproperty* property, icalcomponent* calendar, bool allDay) {
    icalrecurrencetype rule = icalproperty_get_rrule(property);
    if (rule.freq == ICAL_NO_RECURRENCE)
        return {};
    if (!icaltime_is_null_time(rule.until)) {
        const auto until = localOf(rule.until, zoneOf(property, calendar));
        icaltimetype local = icaltime_null_time();
        if (until) {
            local.year = until->year;
            local.month = until->month;
            local.day = until->day;
            if (rule.until.is_date && !allDay) {
                local.hour = 23;
                local.minute = 59;
                local.second = 59;
            } else if (!allDay) {
                local.hour = until->hour;
                local.minute = until->minute;
                local.second = rule.until.second;
            }
        }
        local.is_date = allDay ? 1 : 0;
        rule.until = local;
    }
    return owned(icalrecurrencetype_as_string_r(&rule));
}

struct ParsedEvent {
    icalcomponent* event = nullptr;
    LocalDateTime start;
    bool allDay = false;
};

ParsedEvent startOf(icalcomponent* event, icalcomponent* calendar) {
    icalproperty* property = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
    if (property == nullptr)
        throw Error(eventName(event) + " has no start (DTSTART)");
    const icaltimetype time = icalproperty_get_dtstart(property);
    const auto start = localOf(time, zoneOf(property, calendar));
    if (!start)
        throw Error(eventName(event) + " has a start that is not a valid date");
    return {event, *start, time.is_date != 0};
}

void readCalendar(icalcomponent* calendar, std::vector<Appointment>& appointments) {
    std::vector<ParsedEvent> overrides;
    std::map<std::string, std::size_t> series;
    eachComponent(calendar, ICAL_VEVENT_COMPONENT, [&](icalcomponent* event) {
        const ParsedEvent parsed = startOf(event, calendar);
        if (icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY) != nullptr) {
            overrides.push_back(parsed);
            return;
        }
        Appointment appointment;
        appointment.uid = textOf(icalcomponent_get_uid(event));
        static_cast<AppointmentFields&>(appointment) =
            fieldsOf(event, calendar, AppointmentFields{}, parsed.start, parsed.allDay);
        if (icalproperty* rule = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY)) {
            appointment.rule = localRule(rule, calendar, parsed.allDay);
            eachProperty(event, ICAL_EXDATE_PROPERTY, [&](icalproperty* exdate) {
                const auto original =
                    localOf(icalproperty_get_exdate(exdate), zoneOf(exdate, calendar));
                if (!original)
                    throw Error(eventName(event) + " has an EXDATE that is not a valid date");
                // An exception given as a date removes that day's occurrence.
                LocalDateTime at = *original;
                if (icalproperty_get_exdate(exdate).is_date && !parsed.allDay) {
                    at.hour = parsed.start.hour;
                    at.minute = parsed.start.minute;
                }
                // An all-day series has days, whatever time of the day an exception names.
                if (parsed.allDay)
                    at.hour = at.minute = at.second = 0;
                if (std::find(appointment.deletedOccurrences.begin(),
                              appointment.deletedOccurrences.end(),
                              at) == appointment.deletedOccurrences.end())
                    appointment.deletedOccurrences.push_back(at);
            });
        }
        if (!appointment.uid.empty())
            series.emplace(appointment.uid, appointments.size());
        appointments.push_back(std::move(appointment));
    });

    for (const ParsedEvent& parsed : overrides) {
        const std::string uid = textOf(icalcomponent_get_uid(parsed.event));
        const auto found = series.find(uid);
        icalproperty* property =
            icalcomponent_get_first_property(parsed.event, ICAL_RECURRENCEID_PROPERTY);
        const auto original =
            localOf(icalproperty_get_recurrenceid(property), zoneOf(property, calendar));
        if (!original)
            throw Error(eventName(parsed.event) + " has a RECURRENCE-ID that is not a valid date");
        if (found == series.end() || !appointments[found->second].recurs()) {
            // An occurrence whose series is not in the file still is an appointment.
            Appointment single;
            single.uid = uid;
            static_cast<AppointmentFields&>(single) =
                fieldsOf(parsed.event, calendar, AppointmentFields{}, parsed.start, parsed.allDay);
            if (found == series.end())
                appointments.push_back(std::move(single));
            continue;
        }
        Appointment& owner = appointments[found->second];
        LocalDateTime at = *original;
        if (icalproperty_get_recurrenceid(property).is_date && !owner.allDay) {
            at.hour = owner.start.hour;
            at.minute = owner.start.minute;
        }
        if (owner.allDay)
            at.hour = at.minute = at.second = 0;
        std::erase(owner.deletedOccurrences, at);
        std::erase_if(owner.movedOccurrences,
                      [&](const MovedOccurrence& moved) { return moved.originalStart == at; });
        if (icalcomponent_get_status(parsed.event) == ICAL_STATUS_CANCELLED) {
            owner.deletedOccurrences.push_back(at);
            continue;
        }
        // An occurrence's own event stands for the whole occurrence: a location, message or
        // label it does not give is none, not the series' (an emptied one would come back).
        AppointmentFields inherited = owner;
        inherited.location.clear();
        inherited.message.clear();
        inherited.label = 0;
        owner.movedOccurrences.push_back(MovedOccurrence{
            at, fieldsOf(parsed.event, calendar, inherited, parsed.start, parsed.allDay)});
    }
}

void addText(icalcomponent* event, icalproperty* (*make)(const char*), const std::string& text) {
    if (!text.empty())
        icalcomponent_add_property(event, make(text.c_str()));
}

void addX(icalcomponent* event, const char* name, const std::string& value) {
    icalproperty* property = icalproperty_new_x(value.c_str());
    icalproperty_set_x_name(property, name);
    icalcomponent_add_property(event, property);
}

icalcomponent* eventOf(const std::string& uid, const AppointmentFields& fields,
                       const icaltimetype& stamp) {
    icalcomponent* event = icalcomponent_new_vevent();
    icalcomponent_add_property(event, icalproperty_new_uid(uid.c_str()));
    icalcomponent_add_property(event, icalproperty_new_dtstamp(stamp));
    icalcomponent_add_property(event,
                               icalproperty_new_dtstart(icalTime(fields.start, fields.allDay)));
    icalcomponent_add_property(event, icalproperty_new_dtend(icalTime(fields.end, fields.allDay)));
    addText(event, icalproperty_new_summary, fields.subject);
    addText(event, icalproperty_new_location, fields.location);
    addText(event, icalproperty_new_description, fields.message);
    icalcomponent_add_property(event, icalproperty_new_transp(fields.showTimeAs == ShowTimeAs::Free
                                                                  ? ICAL_TRANSP_TRANSPARENT
                                                                  : ICAL_TRANSP_OPAQUE));
    addX(event, busyStatusProperty, busyStatusText(fields.showTimeAs));
    if (fields.label != 0)
        addX(event, labelProperty, std::to_string(fields.label));
    if (fields.reminder) {
        icalcomponent* alarm = icalcomponent_new_valarm();
        icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
        icaltriggertype trigger{};
        trigger.time = icaltime_null_time();
        trigger.duration = icaldurationtype_from_int(-fields.reminderMinutes * 60);
        icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
        icalcomponent_add_property(
            alarm, icalproperty_new_description(fields.subject.empty() ? "Reminder"
                                                                       : fields.subject.c_str()));
        icalcomponent_add_component(event, alarm);
    }
    return event;
}

} // namespace

std::vector<Appointment> parseICalendar(std::string_view text) {
    const std::string terminated(text);
    Component root(icalparser_parse_string(terminated.c_str()));
    if (!root)
        throw Error("It is not an iCalendar file");
    const icalcomponent_kind kind = icalcomponent_isa(root.get());
    std::vector<icalcomponent*> calendars;
    if (kind == ICAL_VCALENDAR_COMPONENT)
        calendars.push_back(root.get());
    else if (kind == ICAL_XROOT_COMPONENT)
        eachComponent(root.get(), ICAL_VCALENDAR_COMPONENT,
                      [&](icalcomponent* calendar) { calendars.push_back(calendar); });
    if (calendars.empty())
        throw Error("It is not an iCalendar file: it has no VCALENDAR");
    const std::string fault = firstFault(root.get());
    if (!fault.empty())
        throw Error("It is not valid iCalendar: " + fault);

    std::vector<Appointment> appointments;
    for (icalcomponent* calendar : calendars)
        readCalendar(calendar, appointments);
    return appointments;
}

std::string formatICalendar(const std::vector<Appointment>& appointments,
                            const LocalDateTime& now) {
    Component calendar(icalcomponent_new_vcalendar());
    icalcomponent_add_property(calendar.get(), icalproperty_new_prodid(productId));
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    const icaltimetype stamp = icaltime_from_timet_with_zone(
        static_cast<time_t>(scheduleTime::utcFromLocal(now)), 0, icaltimezone_get_utc_timezone());

    for (const Appointment& appointment : appointments) {
        icalcomponent* event = eventOf(appointment.uid, appointment, stamp);
        if (appointment.recurs()) {
            const std::string line = "RRULE:" + appointment.rule;
            if (icalproperty* rule = icalproperty_new_from_string(line.c_str()))
                icalcomponent_add_property(event, rule);
            for (const LocalDateTime& original : appointment.deletedOccurrences)
                icalcomponent_add_property(
                    event, icalproperty_new_exdate(icalTime(original, appointment.allDay)));
        }
        icalcomponent_add_component(calendar.get(), event);
        for (const MovedOccurrence& moved : appointment.movedOccurrences) {
            icalcomponent* single = eventOf(appointment.uid, moved.fields, stamp);
            icalcomponent_add_property(single, icalproperty_new_recurrenceid(icalTime(
                                                   moved.originalStart, appointment.allDay)));
            icalcomponent_add_component(calendar.get(), single);
        }
    }
    return owned(icalcomponent_as_ical_string_r(calendar.get()));
}

std::string importSummary(const ImportReport& report) {
    std::string text = std::to_string(report.counts.added) + " imported";
    if (!report.refused.empty()) {
        text += ", " + std::to_string(report.refused.size()) + " refused: ";
        for (std::size_t i = 0; i < report.refused.size(); ++i)
            text += (i == 0 ? "" : "; ") + report.refused[i];
    }
    text += ".";
    if (report.counts.skipped > 0)
        text +=
            " " + std::to_string(report.counts.skipped) + " already here were left as they are.";
    for (const std::string& note : report.notes)
        text += " " + note + ".";
    return text;
}

ImportReport importICalendarFile(AppointmentStore& store, const std::filesystem::path& file) {
    const std::string bytes = readFileBytes(file);
    std::vector<Appointment> appointments;
    try {
        appointments = parseICalendar(bytes);
        ImportReport report;
        report.counts = store.importAppointments(std::move(appointments));
        return report;
    } catch (const Error& e) {
        const std::string named = "\"" + file.string() + "\"";
        const std::string text = e.what();
        if (text.find(named) != std::string::npos)
            throw;
        throw Error("Cannot import file " + named + ". " + text + ".");
    }
}

void exportICalendarFile(const AppointmentStore& store, const std::filesystem::path& file,
                         const LocalDateTime& now) {
    writeFileAtomic(file, formatICalendar(store.appointments(), now));
}

} // namespace kelvaro
