// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the reader, the writer, the patcher of a kept source and the file functions of
// icalendar.h share. Not for use outside them.

#include "core/schedule/appointment.h"

#include <libical/ical.h>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kelvaro::icalendar {

inline constexpr const char* labelProperty = "X-KELVARO-LABEL";
// The busy state other calendar programs read and write besides TRANSP, which only knows
// free and busy.
inline constexpr const char* busyStatusProperty = "X-MICROSOFT-CDO-BUSYSTATUS";

// ---- Components (icalendar_components.cpp) ----

struct ComponentFree {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// The text libical handed over, its buffer freed.
std::string owned(char* text);
std::string textOfComponent(icalcomponent* component);

// A component has one iterator over its children and one over its properties, and any
// lookup restarts them; so they are listed first and visited from the list.
std::vector<icalproperty*> propertiesOf(icalcomponent* component, icalproperty_kind kind);
std::vector<icalcomponent*> componentsOf(icalcomponent* parent, icalcomponent_kind kind);

template <typename Visit>
void eachComponent(icalcomponent* parent, icalcomponent_kind kind, Visit&& visit) {
    for (icalcomponent* child : componentsOf(parent, kind))
        visit(child);
}

template <typename Visit>
void eachProperty(icalcomponent* component, icalproperty_kind kind, Visit&& visit) {
    for (icalproperty* property : propertiesOf(component, kind))
        visit(property);
}

void removeProperties(icalcomponent* component, icalproperty_kind kind);
void removeXProperties(icalcomponent* component, std::string_view name);

// The first fault of the event, in Kelvaro's words; nothing when it has none that matters.
std::optional<std::string> eventFault(icalcomponent* event);
// Takes out the X-LIC-ERRORs libical left in the component and its parts.
void removeFaults(icalcomponent* component);

// The TZID parameter of a time property; null when it has none.
const char* tzidOf(icalproperty* property);

// A text value as the store keeps it: without control characters, which no export could
// write back, and without the spaces libical drops around a value.
std::string textOf(const char* text);

// The text as libical reads it: its root component, and the VCALENDARs in it (the root
// itself, or those of an XROOT).
struct CalendarText {
    Component root;
    std::vector<icalcomponent*> calendars;
};
CalendarText parseText(std::string_view text);

// The event as it came: a VCALENDAR with its series and overrides, every property as
// received, and the VTIMEZONEs they name; the events get `uid` when it is not empty.
std::string sourceOf(icalcomponent* calendar, const std::vector<icalcomponent*>& events,
                     const std::string& uid);

Appointment withoutSource(Appointment appointment);

// ---- Zones (icalendar_zones.cpp) ----

// A zone as an appointment keeps it: "" floating, "UTC", or a name with, when the system
// does not know it, the VTIMEZONE that defines it.
struct Zone {
    std::string name;
    std::string definition;

    bool operator==(const Zone&) const = default;
};

// The names other programs write for UTC.
bool isUtcName(std::string_view name);
// A zone name of the system's database.
bool systemKnows(const std::string& name);
// The zone of the database a name other programs write stands for: Windows' own names,
// and names with a prefix of the database they came from.
std::optional<std::string> knownZoneFor(const std::string& tzid);
// The calendar's VTIMEZONE of that TZID; null when it defines none.
icalcomponent* definitionIn(icalcomponent* calendar, std::string_view tzid);
// A VTIMEZONE as an appointment keeps it, in the form that reads back as itself.
std::string zoneText(icalcomponent* zone);

// The zone the appointment's times are written in: none for an all-day one.
Zone zoneOf(const Appointment& appointment);
// Adds the VTIMEZONE of the zone to the calendar, ahead of the events, unless it has it
// already or the zone needs none (floating, UTC, a zone nobody defines).
void addZoneOnce(icalcomponent* calendar, const Zone& zone);

// ---- Reading (icalendar_reader.cpp) ----

// An event that cannot be imported, and why.
struct Refusal {
    std::string reason;
};

// Reads the events of one VCALENDAR; the same reading serves an import and the comparison
// of an appointment with its source before an export.
class CalendarReader {
public:
    // One appointment and the components it came from.
    struct Read {
        Appointment appointment;
        icalcomponent* series = nullptr;
        struct Override {
            LocalDateTime original; // on the series' clock
            icalcomponent* event = nullptr;
            bool cancelled = false;
        };
        std::vector<Override> overrides;
        // The EXDATEs the series lists itself, on its clock.
        std::vector<LocalDateTime> exdates;
        Zone zone;
        std::string name;
        int position = 0; // of its first event in the file
    };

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
    std::string current_; // the event being read, for notes
    std::set<std::string> noted_;
};

// ---- Writing (icalendar_writer.cpp) ----

// A time property on the zone's clock: a date, a floating time, UTC, or a TZID, spelt as
// `tzid` when the event already names the zone its own way.
icalproperty* timeProperty(icalproperty* (*make)(icaltimetype), const LocalDateTime& wall,
                           bool allDay, const Zone& zone, const std::string& tzid = {});
// The rule as RFC 5545 wants it: a zoned or UTC series ends at an UNTIL in UTC.
icalproperty* ruleProperty(const std::string& text, bool allDay, const Zone& zone);

// Each replaces what the event says of its field.
void setText(icalcomponent* event, icalproperty_kind kind, icalproperty* (*make)(const char*),
             const std::string& text);
void setTimes(icalcomponent* event, const AppointmentFields& fields, const Zone& zone,
              const std::string& tzid = {});
void setShowTimeAs(icalcomponent* event, ShowTimeAs showTimeAs);
void setLabel(icalcomponent* event, int label);
// The reminder is the first alarm: its trigger changes, and other alarms stay. Without a
// reminder no alarm stays, or the next would be read as the reminder.
void setReminder(icalcomponent* event, const AppointmentFields& fields);

// A new VEVENT of the fields.
icalcomponent* eventOf(const std::string& uid, const AppointmentFields& fields,
                       const icaltimetype& stamp, const Zone& zone);

// ---- Patching a kept source (icalendar_patch.cpp) ----

// The appointment's source with what changed since patched in; null when the source is
// gone or cannot be read as this appointment, and the appointment goes out afresh.
// `changed` tells whether anything was patched in.
Component patchedSource(const Appointment& appointment, const icaltimetype& now, bool& changed);

// ---- Files (icalendar_file.cpp) ----

// The text as UTF-8: itself when it is, or else its bytes decoded into `decoded` from the
// code page files not in UTF-8 were mostly written in, with a note saying so.
std::string_view inUtf8(std::string_view text, std::string& decoded,
                        std::vector<std::string>& notes);

} // namespace kelvaro::icalendar
