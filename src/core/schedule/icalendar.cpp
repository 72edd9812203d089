// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/schedule/icalendar.h"

#include "core/base/error.h"
#include "core/schedule/appointment_check.h"
#include "core/schedule/ical_time.h"
#include "core/schedule/schedule_time.h"
#include "core/schedule/time_zones.h"
#include "core/text/code_page.h"
#include "core/text/file_io.h"

#include <algorithm>
#include <charconv>
#include <libical/ical.h>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace kelvaro {

namespace {

using scheduleTime::addMinutes;
using scheduleTime::wallMinutes;

// The PRODID of a calendar built anew by formatICalendar. A source that goes out keeps the PRODID
// it came with.
constexpr const char* productId = "-//Ostrafen//Kelvaro 2.0//EN";
// Carries the label as a decimal integer. It is written only for a non-zero label, and read only
// when the whole value is a non-negative integer.
constexpr const char* labelProperty = "X-KELVARO-LABEL";
// The busy state other calendar programs read and write besides TRANSP, which only knows
// free and busy.
constexpr const char* busyStatusProperty = "X-MICROSOFT-CDO-BUSYSTATUS";

// Lets Component own a libical root; freeing the root frees every child component and property it
// holds.
struct ComponentFree {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// Takes over a string that a libical _r call allocated and frees it after the copy. Null gives an
// empty string.
std::string owned(char* text) {
    if (text == nullptr)
        return {};
    std::string result(text);
    icalmemory_free_buffer(text);
    return result;
}

std::string textOfComponent(icalcomponent* component) {
    return owned(icalcomponent_as_ical_string_r(component));
}

// A component has one iterator over its children and one over its properties, and any
// lookup restarts them; so they are listed first and visited from the list.
std::vector<icalproperty*> propertiesOf(icalcomponent* component, icalproperty_kind kind) {
    // The list is complete before any caller acts on it: removeProperties frees properties while
    // walking it, which libical's own iterator would not survive.
    std::vector<icalproperty*> found;
    for (icalproperty* property = icalcomponent_get_first_property(component, kind);
         property != nullptr; property = icalcomponent_get_next_property(component, kind))
        found.push_back(property);
    return found;
}

// Collected first for the same reason: setReminder and addZoneOnce remove or move children while
// they visit the list.
std::vector<icalcomponent*> componentsOf(icalcomponent* parent, icalcomponent_kind kind) {
    std::vector<icalcomponent*> found;
    for (icalcomponent* child = icalcomponent_get_first_component(parent, kind); child != nullptr;
         child = icalcomponent_get_next_component(parent, kind))
        found.push_back(child);
    return found;
}

template <typename Visit>
void eachComponent(icalcomponent* parent, icalcomponent_kind kind, Visit&& visit) {
    // The visitor may look things up on the parent, which restarts libical's iterator; the copied
    // list is not affected.
    for (icalcomponent* child : componentsOf(parent, kind))
        visit(child);
}

template <typename Visit>
void eachProperty(icalcomponent* component, icalproperty_kind kind, Visit&& visit) {
    for (icalproperty* property : propertiesOf(component, kind))
        visit(property);
}

void removeProperties(icalcomponent* component, icalproperty_kind kind) {
    // Removing a property does not free it, so each one is freed right after it leaves the
    // component.
    for (icalproperty* property : propertiesOf(component, kind)) {
        icalcomponent_remove_property(component, property);
        icalproperty_free(property);
    }
}

void removeXProperties(icalcomponent* component, std::string_view name) {
    // Only X-properties whose name matches exactly go; every other X-property stays.
    for (icalproperty* property : propertiesOf(component, ICAL_X_PROPERTY)) {
        const char* own = icalproperty_get_x_name(property);
        if (own != nullptr && name == own) {
            icalcomponent_remove_property(component, property);
            icalproperty_free(property);
        }
    }
}

// libical does not stop at a fault: it drops the line and leaves an X-LIC-ERROR where it
// was. An empty value ("LOCATION:"), which RFC 5545 allows and web calendars write, is one
// of those faults to libical but nothing is lost by it.
bool harmlessFault(std::string_view text) {
    // A prefix match on libical's message.
    return text.starts_with("No value for ");
}

// The property a libical fault names ("… value in DTEND property. …"), empty when it names
// none.
std::string faultProperty(std::string_view text) {
    // Each " property" in the text is tried in turn; the word before it counts only if it is upper
    // case, digits and hyphens. For "… value in DTEND property. …" the space before "DTEND" is
    // found, so the word is "DTEND". A lower-case word such as "the property" is skipped, and the
    // search goes on.
    for (std::size_t end = text.find(" property"); end != std::string_view::npos;
         end = text.find(" property", end + 1)) {
        // The guard keeps end - 1 from wrapping when " property" starts the text; start then falls
        // back to 0.
        const auto space = text.rfind(' ', end == 0 ? 0 : end - 1);
        const std::size_t start = space == std::string_view::npos ? 0 : space + 1;
        const std::string_view word = text.substr(start, end - start);
        if (!word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
                return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
            }))
            return std::string(word);
    }
    return {};
}

bool isTimeProperty(std::string_view name) {
    return name == "DTSTART" || name == "DTEND" || name == "EXDATE" || name == "RECURRENCE-ID" ||
           name == "DUE" || name == "RDATE";
}

// What Kelvaro reads of an event: a fault in one of these leaves it unusable.
bool readProperty(std::string_view name) {
    // A fault in any property outside this list is ignored by eventFault, and the event is still
    // read.
    return isTimeProperty(name) || name == "RRULE" || name == "DURATION" || name == "TRIGGER" ||
           name == "SUMMARY" || name == "LOCATION" || name == "DESCRIPTION" || name == "UID" ||
           name == "TRANSP" || name == "STATUS";
}

// The first fault of the event, in Kelvaro's words; nothing when it has none that matters.
std::optional<std::string> eventFault(icalcomponent* event) {
    // Only the first fault that matters is kept. The alarms are checked as well, so a broken
    // TRIGGER refuses the event.
    std::optional<std::string> fault;
    const auto visit = [&](icalcomponent* component) {
        // Harmless faults are passed over and do not block a later, real fault from being
        // recorded.
        eachProperty(component, ICAL_XLICERROR_PROPERTY, [&](icalproperty* property) {
            const char* raw = icalproperty_get_xlicerror(property);
            const std::string text = raw != nullptr ? raw : "";
            if (fault || harmlessFault(text))
                return;
            const std::string name = faultProperty(text);
            if (name.empty())
                fault = "a line of it cannot be read";
            else if (!readProperty(name))
                return; // another program's property: dropped, and the event still is whole
            else if (isTimeProperty(name))
                fault = name + " is not a date";
            else
                fault = name + " cannot be read";
        });
    };
    visit(event);
    eachComponent(event, ICAL_VALARM_COMPONENT, visit);
    return fault;
}

void removeFaults(icalcomponent* component) {
    // Fault lines are removed from this component and, by the recursion, from every component
    // nested in it.
    removeProperties(component, ICAL_XLICERROR_PROPERTY);
    eachComponent(component, ICAL_ANY_COMPONENT, removeFaults);
}

// A zone as an appointment keeps it: "" floating, "UTC", or a name with, when the system
// does not know it, the VTIMEZONE that defines it.
struct Zone {
    std::string name;
    // Empty unless the system does not know the name. It then holds the VTIMEZONE text that
    // zoneText produced.
    std::string definition;

    // Compares name and definition, so the same name with another definition counts as a changed
    // zone.
    bool operator==(const Zone&) const = default;
};

bool isUtcName(std::string_view name) {
    // Any of these names is read as plain UTC, with no VTIMEZONE kept.
    return name == "UTC" || name == "Etc/UTC" || name == "Z" || name == "GMT" ||
           name == "Etc/GMT" || name == "Coordinated Universal Time" || name == "UTC+00:00";
}

bool systemKnows(const std::string& name) {
    // A name with a leading slash is left to knownZoneFor, which strips the database prefix.
    return !name.empty() && name.front() != '/' && timeZones::isKnown(name);
}

// The zone names other programs write for zones of the database: Windows' own names, and
// names with a prefix of the database they came from ("/citadel.org/20190914_1/Europe/Berlin").
std::optional<std::string> knownZoneFor(const std::string& tzid) {
    static const std::map<std::string, std::string, std::less<>> windows = {
        {"W. Europe Standard Time", "Europe/Berlin"},
        {"Romance Standard Time", "Europe/Paris"},
        {"Central European Standard Time", "Europe/Warsaw"},
        {"Central Europe Standard Time", "Europe/Budapest"},
        {"GMT Standard Time", "Europe/London"},
        {"Greenwich Standard Time", "Atlantic/Reykjavik"},
        {"E. Europe Standard Time", "Europe/Chisinau"},
        {"FLE Standard Time", "Europe/Kiev"},
        {"GTB Standard Time", "Europe/Bucharest"},
        {"Russian Standard Time", "Europe/Moscow"},
        {"Turkey Standard Time", "Europe/Istanbul"},
        {"Israel Standard Time", "Asia/Jerusalem"},
        {"South Africa Standard Time", "Africa/Johannesburg"},
        {"Eastern Standard Time", "America/New_York"},
        {"Central Standard Time", "America/Chicago"},
        {"Mountain Standard Time", "America/Denver"},
        {"US Mountain Standard Time", "America/Phoenix"},
        {"Pacific Standard Time", "America/Los_Angeles"},
        {"Alaskan Standard Time", "America/Anchorage"},
        {"Hawaiian Standard Time", "Pacific/Honolulu"},
        {"Atlantic Standard Time", "America/Halifax"},
        {"E. South America Standard Time", "America/Sao_Paulo"},
        {"China Standard Time", "Asia/Shanghai"},
        {"Tokyo Standard Time", "Asia/Tokyo"},
        {"Korea Standard Time", "Asia/Seoul"},
        {"India Standard Time", "Asia/Kolkata"},
        {"Singapore Standard Time", "Asia/Singapore"},
        {"Arabian Standard Time", "Asia/Dubai"},
        {"AUS Eastern Standard Time", "Australia/Sydney"},
        {"New Zealand Standard Time", "Pacific/Auckland"},
    };
    // A Windows name counts only when the zone it maps to is known to this system.
    if (const auto found = windows.find(tzid); found != windows.end())
        if (systemKnows(found->second))
            return found->second;
    // The longest tail of the path that is a zone of the database.
    for (std::size_t slash = tzid.find('/'); slash != std::string::npos;
         slash = tzid.find('/', slash + 1)) {
        const std::string tail = tzid.substr(slash + 1);
        if (tail.find('/') != std::string::npos && systemKnows(tail))
            return tail;
    }
    return std::nullopt;
}

icalcomponent* definitionIn(icalcomponent* calendar, std::string_view tzid) {
    // The first VTIMEZONE with that TZID. It is null when none matches, and a VTIMEZONE without a
    // TZID never matches.
    icalcomponent* found = nullptr;
    eachComponent(calendar, ICAL_VTIMEZONE_COMPONENT, [&](icalcomponent* zone) {
        icalproperty* id = icalcomponent_get_first_property(zone, ICAL_TZID_PROPERTY);
        const char* text = id != nullptr ? icalproperty_get_tzid(id) : nullptr;
        if (found == nullptr && text != nullptr && tzid == text)
            found = zone;
    });
    return found;
}

// A VTIMEZONE as an appointment keeps it: without the faults libical noted in it, and in
// the form that reads back as itself, so the zone written out is the zone read in.
std::string zoneText(icalcomponent* zone) {
    // Works on a clone, so the file's own VTIMEZONE keeps its fault lines.
    Component clean(icalcomponent_new_clone(zone));
    removeFaults(clean.get());
    std::string text = textOfComponent(clean.get());
    // Printing and parsing again until the text no longer changes, for at most four rounds. If a
    // parse fails, the last text is kept.
    for (int round = 0; round < 4; ++round) {
        Component again(icalparser_parse_string(text.c_str()));
        if (!again)
            break;
        removeFaults(again.get());
        std::string next = textOfComponent(again.get());
        if (next == text)
            break;
        text = std::move(next);
    }
    return text;
}

const char* tzidOf(icalproperty* property) {
    icalparameter* parameter = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    // Null when the property has no TZID parameter.
    return parameter != nullptr ? icalparameter_get_tzid(parameter) : nullptr;
}

std::string inQuotes(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// An event that cannot be imported, and why.
struct Refusal {
    // Thrown while one event is read and caught in read(), so only that event is refused.
    std::string reason;
};

// Reads the events of one VCALENDAR; the same reading serves an import and the comparison
// of an appointment with its source before an export.
class CalendarReader {
public:
    // One appointment and the components it came from.
    struct Read {
        Appointment appointment;
        // Points into the calendar being read and is not owned. It stays valid only as long as
        // that calendar's tree lives.
        icalcomponent* series = nullptr;
        struct Override {
            // Normalised like the EXDATEs, so an override and an EXDATE of the same occurrence
            // compare equal.
            LocalDateTime original; // on the series' clock
            icalcomponent* event = nullptr;
            // Set for an override whose STATUS is CANCELLED. Such an occurrence counts as deleted,
            // not moved.
            bool cancelled = false;
        };
        std::vector<Override> overrides;
        // The EXDATEs the series lists itself, on its clock.
        std::vector<LocalDateTime> exdates;
        Zone zone;
        std::string name;
        // Counted over the whole file, override events included.
        int position = 0; // of its first event in the file
    };

    // refused, notes and position belong to the caller. readICalendar passes the same ones for
    // every VCALENDAR, so positions run across the whole file.
    CalendarReader(icalcomponent* calendar, std::vector<std::string>& refused,
                   std::vector<std::string>& notes, int& position)
        : calendar_(calendar), refused_(refused), notes_(notes), position_(position) {}

    std::vector<Read> read();

    // The fields of an occurrence's own event over its series': what the reader gives it.
    AppointmentFields overrideFields(icalcomponent* event, const Read& owner,
                                     const AppointmentFields& series);
    // The times the event's EXDATEs list, on the zone's clock.
    std::vector<LocalDateTime> exdatesOf(icalcomponent* event, const Zone& zone, bool allDay,
                                         const LocalDateTime& start);
    std::optional<LocalDateTime> recurrenceIdOf(icalcomponent* event, const Zone& zone,
                                                const LocalDateTime& seriesStart, bool allDay);

private:
    std::optional<Zone> zoneOf(icalproperty* property, icaltimetype time);
    std::optional<LocalDateTime> timeOf(icalproperty* property, icaltimetype time, const Zone& to);
    AppointmentFields fieldsOf(icalcomponent* event, const AppointmentFields& inherited,
                               const LocalDateTime& start, bool allDay, const Zone& zone);
    std::string ruleOf(icalproperty* property, const Zone& zone, bool allDay);
    std::string nameOf(icalcomponent* event, int position) const;

    icalcomponent* calendar_;
    std::vector<std::string>& refused_;
    std::vector<std::string>& notes_;
    int& position_;
    // Set before each event is read, so zoneOf can name the event in its note.
    std::string current_; // the event being read, for notes
    // Keeps a note from being added twice by the same reader, for example when a series and its
    // overrides name the same unknown zone.
    std::set<std::string> noted_;
};

std::string CalendarReader::nameOf(icalcomponent* event, int position) const {
    // The event is named by its SUMMARY, then by its UID, and otherwise by its position, as in
    // "event 3".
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
    // A time in UTC needs no TZID. Otherwise the zone is found in order: a UTC alias, a zone the
    // system knows, a mapped Windows or prefixed name, then a VTIMEZONE in the file that timeZones
    // accepts.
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
    // The last resort: the time is read as UTC, and a note says so once per reader.
    const std::string note =
        current_ + ": the time zone " + inQuotes(tzid) + " is unknown; its times are read as UTC";
    if (noted_.insert(note).second)
        notes_.push_back(note);
    return Zone{"UTC", {}};
}

// A time of the file on the wall clock of `to`; a floating one is taken as that clock's.
std::optional<LocalDateTime> CalendarReader::timeOf(icalproperty* property, icaltimetype time,
                                                    const Zone& to) {
    // Null and invalid times give nothing, and the callers turn that into a refusal.
    if (icaltime_is_null_time(time) || !icaltime_is_valid_time(time))
        return std::nullopt;
    LocalDateTime wall{time.year, time.month, time.day, 0, 0, 0};
    // A date has no zone and is never converted. Seconds are always dropped.
    if (!time.is_date) {
        wall.hour = time.hour;
        wall.minute = time.minute;
        const auto from = zoneOf(property, time);
        if (!scheduleTime::isValid(wall))
            return std::nullopt;
        // Converted through UTC only when the time names a zone other than the target. A floating
        // time, or one in the same zone, keeps its wall clock as written.
        if (from && *from != to)
            wall = timeZones::fromUtc(timeZones::toUtc(wall, from->name, from->definition), to.name,
                                      to.definition);
    }
    if (!scheduleTime::isValid(wall))
        return std::nullopt;
    return wall;
}

// A text value as the store keeps it. iCalendar text may not hold control characters other
// than a tab (a line break travels escaped); a file that has them anyway would import a
// value that no export can write back, so they are dropped here.
std::string textOf(const char* text) {
    // A value framed by control characters and spaces, such as a DEL, a space, "Lunch", a space
    // and another DEL, loses the controls and is then trimmed to "Lunch". Tabs and line breaks
    // inside the value stay.
    std::string kept;
    if (text == nullptr)
        return kept;
    for (const char* at = text; *at != '\0'; ++at) {
        const auto c = static_cast<unsigned char>(*at);
        if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F)
            continue;
        kept += *at;
    }
    // libical drops the spaces around a value as it reads it; what is left of one whose
    // ends were control characters is read the same way, so it reads back as itself.
    const auto first = kept.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return kept.substr(first, kept.find_last_not_of(" \t") - first + 1);
}

std::optional<ShowTimeAs> busyStatus(std::string_view text) {
    // Any other value gives nothing, so TRANSP decides instead.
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
        // Busy breaks out to the return after the switch, and so does any value outside the four
        // cases.
        break;
    case ShowTimeAs::OutOfOffice:
        return "OOF";
    }
    return "BUSY";
}

std::string xValue(icalcomponent* event, std::string_view name) {
    // Takes the first X-property of that name and cleans it with textOf. Later ones are ignored.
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
AppointmentFields CalendarReader::fieldsOf(icalcomponent* event, const AppointmentFields& inherited,
                                           const LocalDateTime& start, bool allDay,
                                           const Zone& zone) {
    AppointmentFields fields = inherited;
    // The inherited span in minutes: an inherited 10:00 to 11:30 gives 90.
    const std::int64_t inheritedLength = wallMinutes(inherited.end) - wallMinutes(inherited.start);
    fields.start = start;
    fields.allDay = allDay;

    // A property that is present but empty sets an empty value; an absent one keeps the inherited
    // value.
    if (icalcomponent_get_first_property(event, ICAL_SUMMARY_PROPERTY) != nullptr)
        fields.subject = textOf(icalcomponent_get_summary(event));
    if (icalcomponent_get_first_property(event, ICAL_LOCATION_PROPERTY) != nullptr)
        fields.location = textOf(icalcomponent_get_location(event));
    if (icalcomponent_get_first_property(event, ICAL_DESCRIPTION_PROPERTY) != nullptr)
        fields.message = textOf(icalcomponent_get_description(event));

    std::optional<LocalDateTime> end;
    // A DTEND that is present but unreadable refuses the event instead of falling back to a
    // duration.
    if (icalproperty* property = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY)) {
        end = timeOf(property, icalproperty_get_dtend(property), zone);
        if (!end)
            throw Refusal{"DTEND is not a date"};
    }
    if (end) {
        fields.end = allDay ? scheduleTime::dayOf(*end) : *end;
    } else if (icalproperty* duration =
                   icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY)) {
        // Seconds are divided down to whole minutes: PT1H30M is 5400 seconds, so the event ends 90
        // minutes after its start.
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
        // "12" gives label 12. "12a", "-3" or a number too large for an int leave the inherited
        // label as it is.
        const auto [last, error] =
            std::from_chars(label.data(), label.data() + label.size(), value);
        if (error == std::errc{} && last == label.data() + label.size() && value >= 0)
            fields.label = value;
    }

    // The X busy status wins over TRANSP. STATUS:TENTATIVE then applies only when no X busy status
    // is present, even one whose value is not recognised.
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
    // Only the first alarm's first TRIGGER is read, and any further alarms are not. An absolute
    // trigger is put on the zone's clock; a relative one counts from the start, or from the end
    // when RELATED=END.
    if (icalcomponent* alarm = icalcomponent_get_first_component(event, ICAL_VALARM_COMPONENT)) {
        if (icalproperty* trigger =
                icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY)) {
            const icaltriggertype when = icalproperty_get_trigger(trigger);
            std::optional<LocalDateTime> moment;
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
                // TRIGGER:-PT15M gives -900 seconds, so the moment is 15 minutes before the start
                // and the reminder is 15 minutes. A trigger after the start would go negative and
                // is clamped to 0; a very early one is clamped to maxReminderMinutes.
                const std::int64_t before = wallMinutes(fields.start) - wallMinutes(*moment);
                fields.reminder = true;
                fields.reminderMinutes =
                    static_cast<int>(std::clamp<std::int64_t>(before, 0, maxReminderMinutes));
            }
        }
    }
    return fields;
}

// A rule that repeats more often than once a minute: the calendar would show thousands of
// occurrences a day.
bool tooFrequent(const icalrecurrencetype& rule) {
    if (rule.freq == ICAL_SECONDLY_RECURRENCE)
        return true;
    if (rule.freq != ICAL_MINUTELY_RECURRENCE)
        return false;
    int seconds = 0;
    // Counts the BYSECOND entries up to the array's end marker. MINUTELY with two or more of them
    // fires more than once a minute.
    for (int i = 0; i < ICAL_BY_SECOND_SIZE && rule.by_second[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
        ++seconds;
    return seconds > 1;
}

// The series' rule on its own clock: an UNTIL in UTC becomes a wall time of the series'
// zone, and takes the form of the start (a date for an all-day series).
std::string CalendarReader::ruleOf(icalproperty* property, const Zone& zone, bool allDay) {
    icalrecurrencetype rule = icalproperty_get_rrule(property);
    if (rule.freq == ICAL_NO_RECURRENCE)
        throw Refusal{"RRULE cannot be read"};
    if (tooFrequent(rule))
        throw Refusal{"it repeats more often than once a minute"};
    if (!icaltime_is_null_time(rule.until)) {
        // Kept aside because timeOf drops seconds, and the UNTIL should keep them.
        const int second = rule.until.second;
        const auto until = timeOf(property, rule.until, zone);
        icaltimetype wall = icaltime_null_time();
        if (until) {
            wall.year = until->year;
            wall.month = until->month;
            wall.day = until->day;
            // A date-only UNTIL on a timed series becomes 23:59:59 of that day on the series'
            // clock, so the last day's occurrence stays in.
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
        // An all-day series gets a date-only UNTIL whatever form the file used.
        wall.is_date = allDay ? 1 : 0;
        rule.until = wall;
    }
    return owned(icalrecurrencetype_as_string_r(&rule));
}

std::vector<LocalDateTime> CalendarReader::exdatesOf(icalcomponent* event, const Zone& zone,
                                                     bool allDay, const LocalDateTime& start) {
    std::vector<LocalDateTime> exdates;
    // One unreadable EXDATE refuses the whole event.
    eachProperty(event, ICAL_EXDATE_PROPERTY, [&](icalproperty* exdate) {
        const icaltimetype time = icalproperty_get_exdate(exdate);
        const auto original = timeOf(exdate, time, zone);
        if (!original)
            throw Refusal{"EXDATE is not a date"};
        // An exception given as a date removes that day's occurrence.
        LocalDateTime at = *original;
        // In a timed series starting at 09:30, an EXDATE given as a day's date becomes that day at
        // 09:30, the time an occurrence would start.
        if (time.is_date && !allDay) {
            at.hour = start.hour;
            at.minute = start.minute;
        }
        // An all-day series has days, whatever time of the day an exception names.
        if (allDay)
            at.hour = at.minute = at.second = 0;
        // Two EXDATEs that normalise to the same time are kept only once.
        if (std::find(exdates.begin(), exdates.end(), at) == exdates.end())
            exdates.push_back(at);
    });
    return exdates;
}

std::optional<LocalDateTime> CalendarReader::recurrenceIdOf(icalcomponent* event, const Zone& zone,
                                                            const LocalDateTime& seriesStart,
                                                            bool allDay) {
    // Normalised the same way as exdatesOf, so an override can be matched against the EXDATE of
    // the same occurrence.
    icalproperty* property = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY);
    if (property == nullptr)
        return std::nullopt;
    const icaltimetype time = icalproperty_get_recurrenceid(property);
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
    // The override's start is read on its series' zone, so it shares a clock with the series.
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
    return fieldsOf(event, inherited, *start, time.is_date != 0, owner.zone);
}

// Series come first; override events are held back until every series is known, so an override
// finds its series wherever it stands in the file.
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
        const int position = ++position_;
        // Any event with a RECURRENCE-ID is an override here, even when no series for it follows.
        if (icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY) != nullptr) {
            overrides.emplace_back(event, position);
            return;
        }
        Read read;
        read.position = position;
        read.name = current_ = nameOf(event, position);
        try {
            if (const auto fault = eventFault(event))
                throw Refusal{*fault};
            icalproperty* property = icalcomponent_get_first_property(event, ICAL_DTSTART_PROPERTY);
            if (property == nullptr)
                throw Refusal{"DTSTART is missing"};
            const icaltimetype time = icalproperty_get_dtstart(property);
            const bool allDay = time.is_date != 0;
            // An all-day event gets no zone. A floating timed one gets an empty Zone.
            if (!allDay)
                read.zone = zoneOf(property, time).value_or(Zone{});
            const auto start = timeOf(property, time, read.zone);
            if (!start)
                throw Refusal{"DTSTART is not a date"};
            Appointment& appointment = read.appointment;
            appointment.uid = textOf(icalcomponent_get_uid(event));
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
        // The first event with a given uid is the one its overrides attach to. A later event with
        // the same uid still becomes its own appointment, and an empty uid is never indexed.
        if (!uid.empty() && !series.contains(uid))
            series.emplace(uid, result.size());
        result.push_back(std::move(read));
    });

    for (const auto& [event, position] : overrides) {
        const std::string name = current_ = nameOf(event, position);
        const std::string uid = textOf(icalcomponent_get_uid(event));
        const auto found = series.find(uid);
        if (found == series.end() && refusedUids.contains(uid))
            continue;
        try {
            if (const auto fault = eventFault(event))
                throw Refusal{*fault};
            // An override whose series does not recur is dropped without a refusal. One whose
            // series is absent becomes a single appointment and enters the index, so later
            // overrides of that uid find a series that does not recur and are dropped.
            if (found == series.end() || !result[found->second].appointment.recurs()) {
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
            // A cancelled occurrence becomes a deleted one, and its fields are not read.
            const bool cancelled = icalcomponent_get_status(event) == ICAL_STATUS_CANCELLED;
            std::optional<AppointmentFields> fields;
            if (!cancelled)
                fields = overrideFields(event, owner, appointment);
            // A later override of the same occurrence replaces an earlier one or an EXDATE for it,
            // so each original start appears once, deleted or moved.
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

// The calendar components of the text: the VCALENDAR itself, or those of an XROOT.
std::vector<icalcomponent*> calendarsOf(icalcomponent* root) {
    // Null gives nothing, and so does a root that is neither a VCALENDAR nor an XROOT.
    std::vector<icalcomponent*> calendars;
    if (root == nullptr)
        return calendars;
    const icalcomponent_kind kind = icalcomponent_isa(root);
    if (kind == ICAL_VCALENDAR_COMPONENT)
        calendars.push_back(root);
    else if (kind == ICAL_XROOT_COMPONENT)
        calendars = componentsOf(root, ICAL_VCALENDAR_COMPONENT);
    return calendars;
}

// Every TZID the component and its parts name.
void collectZones(icalcomponent* component, std::set<std::string>& tzids) {
    // Property TZIDs are gathered from this component and, by the recursion, from every component
    // nested in it, alarms included.
    for (icalproperty* property : propertiesOf(component, ICAL_ANY_PROPERTY))
        if (const char* tzid = tzidOf(property))
            tzids.insert(tzid);
    eachComponent(component, ICAL_ANY_COMPONENT,
                  [&](icalcomponent* child) { collectZones(child, tzids); });
}

void copyProperty(icalcomponent* from, icalcomponent* to, icalproperty_kind kind) {
    // Copies only the first property of the kind, and nothing when there is none.
    if (icalproperty* property = icalcomponent_get_first_property(from, kind))
        icalcomponent_add_property(to, icalproperty_new_clone(property));
}

// The event as it came: a VCALENDAR with its series and overrides, every property as
// received, and the VTIMEZONEs they name.
std::string sourceOf(icalcomponent* calendar, const std::vector<icalcomponent*>& events,
                     const std::string& uid) {
    Component source(icalcomponent_new_vcalendar());
    copyProperty(calendar, source.get(), ICAL_PRODID_PROPERTY);
    // A calendar that gives no VERSION gets 2.0.
    if (icalcomponent_get_first_property(calendar, ICAL_VERSION_PROPERTY) != nullptr)
        copyProperty(calendar, source.get(), ICAL_VERSION_PROPERTY);
    else
        icalcomponent_add_property(source.get(), icalproperty_new_version("2.0"));
    copyProperty(calendar, source.get(), ICAL_CALSCALE_PROPERTY);
    std::set<std::string> tzids;
    for (icalcomponent* event : events)
        collectZones(event, tzids);
    // Only zones the events name and the calendar defines are copied. A zone the calendar does not
    // define is left out.
    for (const std::string& tzid : tzids)
        if (icalcomponent* zone = definitionIn(calendar, tzid)) {
            icalcomponent* copy = icalcomponent_new_clone(zone);
            removeFaults(copy);
            icalcomponent_add_component(source.get(), copy);
        }
    for (icalcomponent* event : events) {
        icalcomponent* copy = icalcomponent_new_clone(event);
        removeFaults(copy);
        // A non-empty uid replaces the event's own when they differ; an empty one changes nothing.
        if (!uid.empty() && textOf(icalcomponent_get_uid(copy)) != uid)
            icalcomponent_set_uid(copy, uid.c_str());
        icalcomponent_add_component(source.get(), copy);
    }
    return textOfComponent(source.get());
}

struct CalendarText {
    // Owns the parsed tree; the pointers in calendars point into it and die with it.
    Component root;
    std::vector<icalcomponent*> calendars;
};

CalendarText parseText(std::string_view text) {
    // A string_view need not end in a null, and the parser wants one, so the text is copied first.
    const std::string terminated(text);
    CalendarText parsed{Component(icalparser_parse_string(terminated.c_str())), {}};
    parsed.calendars = calendarsOf(parsed.root.get());
    return parsed;
}

Appointment withoutSource(Appointment appointment) {
    // Comparisons ignore the source, which a reread would fill differently.
    appointment.source.clear();
    return appointment;
}

// ---- Writing ----

icaltimetype utcTime(std::int64_t unixSeconds) {
    return icaltime_from_timet_with_zone(static_cast<time_t>(unixSeconds), 0,
                                         icaltimezone_get_utc_timezone());
}

// A time property on the zone's clock: a date, a floating time, UTC, or a TZID, spelt as
// `tzid` when the event already names the zone its own way.
icalproperty* timeProperty(icalproperty* (*make)(icaltimetype), const LocalDateTime& wall,
                           bool allDay, const Zone& zone, const std::string& tzid = {}) {
    icaltimetype time = icalTime(wall, allDay);
    // An all-day or floating time is written bare. UTC is written as a UTC time; any other zone
    // gets a TZID parameter, spelt as the file spelt it when a tzid is given.
    if (allDay || zone.name.empty())
        return make(time);
    if (zone.name == "UTC")
        return make(utcTime(timeZones::toUtc(wall, zone.name, zone.definition)));
    icalproperty* property = make(time);
    icalproperty_add_parameter(
        property, icalparameter_new_tzid(tzid.empty() ? zone.name.c_str() : tzid.c_str()));
    return property;
}

// The rule as RFC 5545 wants it: a zoned or UTC series ends at an UNTIL in UTC.
icalproperty* ruleProperty(const std::string& text, bool allDay, const Zone& zone) {
    // All-day and floating rules go out as they are, and so do rules without an UNTIL or with an
    // UNTIL already dated or in UTC.
    const std::string line = "RRULE:" + text;
    if (allDay || zone.name.empty())
        return icalproperty_new_from_string(line.c_str());
    icalrecurrencetype rule = icalrecurrencetype_from_string(text.c_str());
    if (rule.freq == ICAL_NO_RECURRENCE || icaltime_is_null_time(rule.until) ||
        rule.until.is_date || icaltime_is_utc(rule.until))
        return icalproperty_new_from_string(line.c_str());
    const LocalDateTime wall{rule.until.year, rule.until.month,  rule.until.day,
                             rule.until.hour, rule.until.minute, 0};
    if (!scheduleTime::isValid(wall))
        return icalproperty_new_from_string(line.c_str());
    // The wall UNTIL was built without seconds, so they are added back after the conversion: a
    // zoned UNTIL at 23:59:59 becomes the UTC second that matches it.
    rule.until = utcTime(timeZones::toUtc(wall, zone.name, zone.definition) + rule.until.second);
    return icalproperty_new_rrule(rule);
}

void addX(icalcomponent* event, const char* name, const std::string& value) {
    icalproperty* property = icalproperty_new_x(value.c_str());
    icalproperty_set_x_name(property, name);
    icalcomponent_add_property(event, property);
}

void setText(icalcomponent* event, icalproperty_kind kind, icalproperty* (*make)(const char*),
             const std::string& text) {
    // Every property of the kind goes first, so an empty text leaves the event without one.
    removeProperties(event, kind);
    if (!text.empty())
        icalcomponent_add_property(event, make(text.c_str()));
}

void setTimes(icalcomponent* event, const AppointmentFields& fields, const Zone& zone,
              const std::string& tzid = {}) {
    // The end always goes out as DTEND: any DURATION the event had is removed, because it would
    // contradict the DTEND.
    removeProperties(event, ICAL_DTSTART_PROPERTY);
    removeProperties(event, ICAL_DTEND_PROPERTY);
    removeProperties(event, ICAL_DURATION_PROPERTY);
    icalcomponent_add_property(
        event, timeProperty(icalproperty_new_dtstart, fields.start, fields.allDay, zone, tzid));
    icalcomponent_add_property(
        event, timeProperty(icalproperty_new_dtend, fields.end, fields.allDay, zone, tzid));
}

void setShowTimeAs(icalcomponent* event, ShowTimeAs showTimeAs) {
    removeProperties(event, ICAL_TRANSP_PROPERTY);
    removeXProperties(event, busyStatusProperty);
    // Both forms are written. Tentative and OutOfOffice go out as OPAQUE with their own X value,
    // which fieldsOf reads back ahead of TRANSP.
    icalcomponent_add_property(event, icalproperty_new_transp(showTimeAs == ShowTimeAs::Free
                                                                  ? ICAL_TRANSP_TRANSPARENT
                                                                  : ICAL_TRANSP_OPAQUE));
    addX(event, busyStatusProperty, busyStatusText(showTimeAs));
}

void setLabel(icalcomponent* event, int label) {
    removeXProperties(event, labelProperty);
    if (label != 0)
        addX(event, labelProperty, std::to_string(label));
}

icalproperty* triggerBefore(int minutes) {
    icaltriggertype trigger{};
    trigger.time = icaltime_null_time();
    // A negative duration relative to the start: 15 minutes gives -900 seconds, which fieldsOf
    // reads back as 15.
    trigger.duration = icaldurationtype_from_int(-minutes * 60);
    return icalproperty_new_trigger(trigger);
}

icalcomponent* newAlarm(const AppointmentFields& fields) {
    icalcomponent* alarm = icalcomponent_new_valarm();
    icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
    icalcomponent_add_property(alarm, triggerBefore(fields.reminderMinutes));
    // A DISPLAY alarm carries a description; an empty subject gives "Reminder".
    icalcomponent_add_property(
        alarm,
        icalproperty_new_description(fields.subject.empty() ? "Reminder" : fields.subject.c_str()));
    return alarm;
}

// The reminder is the first alarm: its trigger changes, and other alarms stay. Without a
// reminder no alarm stays, or the next would be read as the reminder.
void setReminder(icalcomponent* event, const AppointmentFields& fields) {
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
    // Only the first alarm's trigger is replaced; its action, description and any other properties
    // stay as received.
    removeProperties(alarms.front(), ICAL_TRIGGER_PROPERTY);
    icalcomponent_add_property(alarms.front(), triggerBefore(fields.reminderMinutes));
}

icalcomponent* eventOf(const std::string& uid, const AppointmentFields& fields,
                       const icaltimetype& stamp, const Zone& zone) {
    // A new event with a DTSTAMP, as every event needs. Empty texts and a zero label leave their
    // properties out.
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

Zone zoneOf(const Appointment& appointment) {
    // All-day appointments are written as dates, with no zone.
    if (appointment.allDay)
        return {};
    return Zone{appointment.timeZone, appointment.zoneDefinition};
}

// The VTIMEZONE of a zone an export names, with the TZID the events use; null for
// floating times, UTC, and a zone nobody defines.
icalcomponent* zoneComponent(const Zone& zone) {
    // No VTIMEZONE is needed for floating times or UTC.
    if (zone.name.empty() || zone.name == "UTC")
        return nullptr;
    icalcomponent* component = nullptr;
    // A kept definition may be the VTIMEZONE itself or text that wraps it; when neither is found,
    // nothing is returned. Without a definition, libical's built-in zone of that name is used.
    if (!zone.definition.empty()) {
        Component parsed(icalparser_parse_string(zone.definition.c_str()));
        if (parsed && icalcomponent_isa(parsed.get()) == ICAL_VTIMEZONE_COMPONENT)
            component = icalcomponent_new_clone(parsed.get());
        else if (parsed)
            if (icalcomponent* inner =
                    icalcomponent_get_first_component(parsed.get(), ICAL_VTIMEZONE_COMPONENT))
                component = icalcomponent_new_clone(inner);
    } else if (icaltimezone* builtin = icaltimezone_get_builtin_timezone(zone.name.c_str())) {
        if (icalcomponent* own = icaltimezone_get_component(builtin))
            component = icalcomponent_new_clone(own);
    }
    if (component == nullptr)
        return nullptr;
    removeFaults(component);
    // libical's own zones carry its database's prefix in their TZID.
    icalproperty* tzid = icalcomponent_get_first_property(component, ICAL_TZID_PROPERTY);
    const char* named = tzid != nullptr ? icalproperty_get_tzid(tzid) : nullptr;
    // The TZID is rewritten to zone.name whenever it differs, so the VTIMEZONE matches the TZID
    // the events use.
    if (named == nullptr || zone.name != named) {
        removeProperties(component, ICAL_TZID_PROPERTY);
        icalcomponent_add_property(component, icalproperty_new_tzid(zone.name.c_str()));
    }
    return component;
}

void addZoneOnce(icalcomponent* calendar, const Zone& zone) {
    // Nothing is added for floating or UTC, or when the calendar already has a VTIMEZONE of that
    // name.
    if (zone.name.empty() || zone.name == "UTC" || definitionIn(calendar, zone.name) != nullptr)
        return;
    icalcomponent* component = zoneComponent(zone);
    if (component == nullptr)
        return;
    // Zones come before the events that name them: every other component moves behind it,
    // in its order.
    const std::vector<icalcomponent*> rest = componentsOf(calendar, ICAL_ANY_COMPONENT);
    icalcomponent_add_component(calendar, component);
    for (icalcomponent* child : rest) {
        if (icalcomponent_isa(child) == ICAL_VTIMEZONE_COMPONENT)
            continue;
        icalcomponent_remove_component(calendar, child);
        icalcomponent_add_component(calendar, child);
    }
}

// The appointment as new events: the series, and one event per moved occurrence.
std::vector<icalcomponent*> freshEvents(const Appointment& appointment, const icaltimetype& stamp) {
    const Zone zone = zoneOf(appointment);
    std::vector<icalcomponent*> events;
    icalcomponent* event = eventOf(appointment.uid, appointment, stamp, zone);
    // Deleted occurrences become EXDATEs only on a recurring appointment.
    if (appointment.recurs()) {
        if (icalproperty* rule = ruleProperty(appointment.rule, appointment.allDay, zone))
            icalcomponent_add_property(event, rule);
        for (const LocalDateTime& original : appointment.deletedOccurrences)
            icalcomponent_add_property(
                event, timeProperty(icalproperty_new_exdate, original, appointment.allDay, zone));
    }
    events.push_back(event);
    for (const MovedOccurrence& moved : appointment.movedOccurrences) {
        // A moved occurrence that is all-day is written without a zone, whatever the series has.
        const Zone own = moved.fields.allDay ? Zone{} : zone;
        icalcomponent* single = eventOf(appointment.uid, moved.fields, stamp, own);
        // The RECURRENCE-ID follows the series' allDay and zone, so it names the occurrence the
        // way the series' rule produces it.
        icalcomponent_add_property(single,
                                   timeProperty(icalproperty_new_recurrenceid, moved.originalStart,
                                                appointment.allDay, zone));
        events.push_back(single);
    }
    return events;
}

void stamp(icalcomponent* event, const icaltimetype& now) {
    // The old stamps go first, so the event has exactly one DTSTAMP and one LAST-MODIFIED.
    removeProperties(event, ICAL_DTSTAMP_PROPERTY);
    removeProperties(event, ICAL_LASTMODIFIED_PROPERTY);
    icalcomponent_add_property(event, icalproperty_new_dtstamp(now));
    icalcomponent_add_property(event, icalproperty_new_lastmodified(now));
}

void countUp(icalcomponent* event, int from) {
    // Counts up from the given value, not from what the event holds now, so counting twice from
    // the same value still gives from + 1.
    icalcomponent_set_sequence(event, from + 1);
}

int sequenceOf(icalcomponent* event) {
    // An event without a SEQUENCE counts as 0.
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

// Only properties whose fields differ are rewritten; every other property keeps its received form.
// A zone change rewrites the times even when they are the same on the clock.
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
        // An all-day result is written as dates, without the zone.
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
    if (current.reminder != wanted.reminder ||
        (wanted.reminder && current.reminderMinutes != wanted.reminderMinutes)) {
        setReminder(event, wanted);
        patched.any = true;
    }
    return patched;
}

// The appointment's source with what changed since patched in; null when the source is
// gone or cannot be read as this appointment, and the appointment goes out afresh.
Component patchedSource(const Appointment& appointment, const icaltimetype& now, bool& changed) {
    CalendarText parsed = parseText(appointment.source);
    // Only a source that parses to exactly one VCALENDAR is patched.
    if (parsed.calendars.size() != 1)
        return nullptr;
    icalcomponent* calendar = parsed.calendars.front();
    std::vector<std::string> refused;
    std::vector<std::string> notes;
    int position = 0;
    CalendarReader reader(calendar, refused, notes, position);
    std::vector<CalendarReader::Read> reads = reader.read();
    // Any refusal, or more than one appointment in the source, sends the appointment out afresh.
    if (!refused.empty() || reads.size() != 1)
        return nullptr;
    CalendarReader::Read& base = reads.front();
    Appointment wanted = withoutSource(appointment);
    // Unchanged: the source goes back untouched, but only when its root is the calendar itself and
    // not an XROOT around it.
    if (withoutSource(base.appointment) == wanted) {
        changed = false;
        return parsed.root.get() == calendar ? std::move(parsed.root) : nullptr;
    }
    changed = true;
    // A source that read as another uid is not patched.
    if (base.appointment.uid != appointment.uid)
        return nullptr;

    const Zone zone = zoneOf(appointment);
    const bool zoneChanged = base.zone != zone;
    icalcomponent* series = base.series;
    // The zone keeps the name the event gives it ("W. Europe Standard Time"), which its
    // calendar knows it by.
    std::string tzid = zone.name;
    // While the zone is unchanged, the series' own TZID spelling is reused for every time written.
    if (!zoneChanged)
        if (icalproperty* start = icalcomponent_get_first_property(series, ICAL_DTSTART_PROPERTY))
            if (const char* own = tzidOf(start))
                tzid = own;
    // Read before any patch, so every later count starts from the received SEQUENCE.
    const int sequence = sequenceOf(series);
    Patched patched = patchFields(series, base.appointment, appointment, zone, zoneChanged, tzid);
    bool ruleChanged = false;
    // A zone change rewrites the RRULE too, since its UNTIL is given in UTC for the zone.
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
        // With a base zone of UTC and a new zone one hour ahead, an override that stood for 09:00
        // now stands for 10:00, the name it has in the appointment.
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
        // A cancelled event that still stands for a deleted occurrence is left as it is, and that
        // occurrence needs no EXDATE.
        if (own.cancelled && deleted && !zoneChanged) {
            keptCancelled.insert(original);
            continue;
        }
        if (!own.cancelled && moved != appointment.movedOccurrences.end()) {
            AppointmentFields current;
            try {
                // If the override no longer reads, the appointment goes out afresh.
                current = reader.overrideFields(own.event, base, appointment);
            } catch (const Refusal&) {
                return nullptr;
            }
            const int ownSequence = sequenceOf(own.event);
            const Patched done = patchFields(own.event, current, moved->fields,
                                             moved->fields.allDay ? Zone{} : zone, false, tzid);
            if (zoneChanged) {
                removeProperties(own.event, ICAL_RECURRENCEID_PROPERTY);
                icalcomponent_add_property(own.event,
                                           timeProperty(icalproperty_new_recurrenceid, original,
                                                        appointment.allDay, zone, tzid));
            }
            // A time change counts the override's own SEQUENCE up from what it held.
            if (done.time)
                countUp(own.event, ownSequence);
            if (done.any || zoneChanged)
                stamp(own.event, now);
            keptMoved.insert(original);
            continue;
        }
        // The remaining events go: an occurrence no longer moved or deleted, a cancelled one now
        // moved, or any cancelled one after a zone change.
        icalcomponent_remove_component(calendar, own.event);
        icalcomponent_free(own.event);
    }

    // The EXDATEs: every deleted occurrence no cancelled event stands for.
    std::vector<LocalDateTime> exdates;
    for (const LocalDateTime& original : appointment.deletedOccurrences)
        if (!keptCancelled.contains(original))
            exdates.push_back(original);
    std::vector<LocalDateTime> listed = base.exdates;
    std::vector<LocalDateTime> sortedWanted = exdates;
    std::sort(listed.begin(), listed.end());
    std::sort(sortedWanted.begin(), sortedWanted.end());
    bool exdatesChanged = false;
    // Compared in sorted order, so a different order alone changes nothing. A zone change rewrites
    // them all on the new clock.
    if (listed != sortedWanted || zoneChanged) {
        removeProperties(series, ICAL_EXDATE_PROPERTY);
        for (const LocalDateTime& original : exdates)
            icalcomponent_add_property(series, timeProperty(icalproperty_new_exdate, original,
                                                            appointment.allDay, zone, tzid));
        exdatesChanged = true;
    }

    // Time, rule and EXDATE changes raise the series' SEQUENCE by one; text, label, reminder or
    // busy-state changes alone do not.
    const int newSequence = patched.time || ruleChanged || exdatesChanged ? sequence + 1 : sequence;
    if (newSequence != sequence)
        countUp(series, sequence);
    for (const MovedOccurrence& moved : appointment.movedOccurrences) {
        if (keptMoved.contains(moved.originalStart))
            continue;
        icalcomponent* single =
            eventOf(appointment.uid, moved.fields, now, moved.fields.allDay ? Zone{} : zone);
        // eventOf wrote the times under zone.name; they are written again with the spelling the
        // rest of the file uses.
        if (!moved.fields.allDay)
            setTimes(single, moved.fields, zone, tzid);
        icalcomponent_add_property(single,
                                   timeProperty(icalproperty_new_recurrenceid, moved.originalStart,
                                                appointment.allDay, zone, tzid));
        // New overrides take the series' new SEQUENCE when that is above 0.
        if (newSequence > 0)
            icalcomponent_set_sequence(single, newSequence);
        icalcomponent_add_component(calendar, single);
    }
    stamp(series, now);
    // The VTIMEZONE is added only when the events name the zone by zone.name. A spelling taken
    // from the file is left to the VTIMEZONE the file gives for it, if any.
    if (tzid == zone.name)
        addZoneOnce(calendar, zone);

    // What goes out must read back as the appointment; when a patch cannot say it, the
    // appointment goes out afresh.
    // It is read from its text, as the receiver reads it.
    if (parsed.root.get() != calendar)
        return nullptr;
    // The patched text is parsed and read again from the start.
    CalendarText sent = parseText(textOfComponent(calendar));
    if (sent.calendars.size() != 1)
        return nullptr;
    std::vector<std::string> again;
    std::vector<std::string> againNotes;
    int againPosition = 0;
    const auto reread =
        CalendarReader(sent.calendars.front(), again, againNotes, againPosition).read();
    // Anything refused, more or fewer than one appointment, or any field that differs sends it out
    // afresh.
    if (!again.empty() || reread.size() != 1 || withoutSource(reread.front().appointment) != wanted)
        return nullptr;
    return std::move(parsed.root);
}

} // namespace

ParsedCalendar readICalendar(std::string_view text) {
    ParsedCalendar result;
    // iCalendar is UTF-8, but older programs wrote their own code page. Bytes kept as they
    // came would be shown as garbage and go out again as text no receiver can read; the
    // code page such files were mostly written in reads every byte.
    std::string decoded;
    // A file that is already well-formed UTF-8 is read as it stands, with no note.
    if (!isWellFormedUtf8(text)) {
        // Every byte decodes: the five it leaves undefined become their control codes.
        decoded = CodePage("windows-1252").decode(text);
        text = decoded;
        result.notes.push_back("The file is not UTF-8, as iCalendar must be; its text was read "
                               "as Windows-1252 (Western European)");
    }
    CalendarText parsed = parseText(text);
    if (!parsed.root)
        throw Error("It is not an iCalendar file");
    if (parsed.calendars.empty())
        throw Error("It is not an iCalendar file: it has no VCALENDAR");
    int position = 0;
    for (icalcomponent* calendar : parsed.calendars) {
        CalendarReader reader(calendar, result.refused, result.notes, position);
        for (CalendarReader::Read& read : reader.read()) {
            // Checked as the store would, so one it would refuse is named here, not left to
            // keep the others out.
            try {
                Appointment checked = read.appointment;
                // checkAppointment would refuse an empty uid. The placeholder is used only for the
                // check; importICalendarFile gives the appointment its real uid.
                if (checked.uid.empty())
                    checked.uid = "-";
                checkAppointment(checked);
            } catch (const Error& e) {
                std::string reason = e.what();
                // A reason that starts with the appointment's own description gets "it" in place
                // of that prefix, since the refusal line already names the event.
                const std::string prefix = detail::describe(read.appointment);
                if (reason.starts_with(prefix))
                    reason = "it" + reason.substr(prefix.size());
                result.refused.push_back(read.name + ": " + reason);
                continue;
            }
            // The source holds the series and its overrides together, with the zones they name.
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
    ParsedCalendar parsed = readICalendar(text);
    // Any refused event fails the whole parse, and the message names the first one.
    if (!parsed.refused.empty())
        throw Error("The event " + parsed.refused.front());
    return std::move(parsed.appointments);
}

std::string formatICalendar(const std::vector<Appointment>& appointments,
                            const LocalDateTime& now) {
    const icaltimetype stamp = utcTime(scheduleTime::utcFromLocal(now));
    std::vector<std::pair<Component, bool>> sources;
    sources.reserve(appointments.size());
    for (const Appointment& appointment : appointments) {
        // An appointment without a source counts as changed and gets no component, so it goes out
        // afresh.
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

    Component calendar(icalcomponent_new_vcalendar());
    icalcomponent_add_property(calendar.get(), icalproperty_new_prodid(productId));
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    std::vector<icalcomponent*> events;
    for (std::size_t i = 0; i < appointments.size(); ++i) {
        const Appointment& appointment = appointments[i];
        if (icalcomponent* source = sources[i].first.get()) {
            // Each source's VTIMEZONEs are copied once per TZID: the first source to define a name
            // wins. Its events are cloned, and the sources themselves are freed when sources goes
            // out of scope.
            for (icalcomponent* zone : componentsOf(source, ICAL_VTIMEZONE_COMPONENT)) {
                icalproperty* id = icalcomponent_get_first_property(zone, ICAL_TZID_PROPERTY);
                const char* tzid = id != nullptr ? icalproperty_get_tzid(id) : nullptr;
                if (tzid != nullptr && definitionIn(calendar.get(), tzid) == nullptr)
                    icalcomponent_add_component(calendar.get(), icalcomponent_new_clone(zone));
            }
            for (icalcomponent* event : componentsOf(source, ICAL_VEVENT_COMPONENT))
                events.push_back(icalcomponent_new_clone(event));
            continue;
        }
        // Appointments without a usable source get a new zone when needed and new events.
        addZoneOnce(calendar.get(), zoneOf(appointment));
        for (icalcomponent* event : freshEvents(appointment, stamp))
            events.push_back(event);
    }
    // Events are added only after every zone, so zones come first in the file.
    for (icalcomponent* event : events)
        icalcomponent_add_component(calendar.get(), event);
    return textOfComponent(calendar.get());
}

std::string importSummary(const ImportReport& report) {
    // Three added and two refused read as "3 imported, 2 refused: first; second." The skipped
    // count and each note follow as sentences of their own.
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
    ParsedCalendar parsed;
    try {
        // A file that is not iCalendar fails the whole import, and the message names the file.
        parsed = readICalendar(bytes);
    } catch (const Error& e) {
        throw Error("Cannot import file \"" + file.string() + "\". " + e.what() + ".");
    }
    ImportReport report;
    report.refused = std::move(parsed.refused);
    report.notes = std::move(parsed.notes);
    std::vector<Appointment> storable;
    for (Appointment& appointment : parsed.appointments) {
        // A new uid is written into every VEVENT of the source, so the source and the appointment
        // agree. A source that is not one calendar keeps its text as it was.
        if (appointment.uid.empty()) {
            appointment.uid = newAppointmentUid();
            CalendarText source = parseText(appointment.source);
            if (source.calendars.size() == 1) {
                for (icalcomponent* event :
                     componentsOf(source.calendars.front(), ICAL_VEVENT_COMPONENT))
                    icalcomponent_set_uid(event, appointment.uid.c_str());
                appointment.source = textOfComponent(source.calendars.front());
            }
        }
        storable.push_back(std::move(appointment));
    }
    // What the store counts as added and skipped becomes the report's counts.
    report.counts = store.importAppointments(std::move(storable));
    return report;
}

void exportICalendarFile(const AppointmentStore& store, const std::filesystem::path& file,
                         const LocalDateTime& now) {
    // Written whole through writeFileAtomic, from every appointment in the store.
    writeFileAtomic(file, formatICalendar(store.appointments(), now));
}

} // namespace kelvaro
