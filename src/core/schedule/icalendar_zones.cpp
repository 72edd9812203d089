// SPDX-License-Identifier: GPL-3.0-or-later
// The zones of iCalendar: the names other programs give them as the reader takes them,
// and the VTIMEZONEs the writer adds for them.
#include "core/schedule/icalendar_internal.h"
#include "core/schedule/time_zones.h"

#include <map>

namespace kelvaro::icalendar {

bool isUtcName(std::string_view name) {
    return name == "UTC" || name == "Etc/UTC" || name == "Z" || name == "GMT" ||
           name == "Etc/GMT" || name == "Coordinated Universal Time" || name == "UTC+00:00";
}

bool systemKnows(const std::string& name) {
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
    Component clean(icalcomponent_new_clone(zone));
    removeFaults(clean.get());
    std::string text = textOfComponent(clean.get());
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

Zone zoneOf(const Appointment& appointment) {
    if (appointment.allDay)
        return {};
    return Zone{appointment.timeZone, appointment.zoneDefinition};
}

namespace {

// The VTIMEZONE of a zone an export names, with the TZID the events use; null for
// floating times, UTC, and a zone nobody defines.
icalcomponent* zoneComponent(const Zone& zone) {
    if (zone.name.empty() || zone.name == "UTC")
        return nullptr;
    icalcomponent* component = nullptr;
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
    if (named == nullptr || zone.name != named) {
        removeProperties(component, ICAL_TZID_PROPERTY);
        icalcomponent_add_property(component, icalproperty_new_tzid(zone.name.c_str()));
    }
    return component;
}

} // namespace

void addZoneOnce(icalcomponent* calendar, const Zone& zone) {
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

} // namespace kelvaro::icalendar
