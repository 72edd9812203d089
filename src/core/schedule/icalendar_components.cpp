// SPDX-License-Identifier: GPL-3.0-or-later
// libical's components as the reader, the writer and the patcher walk them: their parts,
// the faults libical noted in them, their text, and an event's source as it came.
#include "core/schedule/icalendar_internal.h"

#include <algorithm>

namespace kelvaro::icalendar {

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

std::vector<icalproperty*> propertiesOf(icalcomponent* component, icalproperty_kind kind) {
    std::vector<icalproperty*> found;
    for (icalproperty* property = icalcomponent_get_first_property(component, kind);
         property != nullptr; property = icalcomponent_get_next_property(component, kind))
        found.push_back(property);
    return found;
}

std::vector<icalcomponent*> componentsOf(icalcomponent* parent, icalcomponent_kind kind) {
    std::vector<icalcomponent*> found;
    for (icalcomponent* child = icalcomponent_get_first_component(parent, kind); child != nullptr;
         child = icalcomponent_get_next_component(parent, kind))
        found.push_back(child);
    return found;
}

void removeProperties(icalcomponent* component, icalproperty_kind kind) {
    for (icalproperty* property : propertiesOf(component, kind)) {
        icalcomponent_remove_property(component, property);
        icalproperty_free(property);
    }
}

void removeXProperties(icalcomponent* component, std::string_view name) {
    for (icalproperty* property : propertiesOf(component, ICAL_X_PROPERTY)) {
        const char* own = icalproperty_get_x_name(property);
        if (own != nullptr && name == own) {
            icalcomponent_remove_property(component, property);
            icalproperty_free(property);
        }
    }
}

namespace {

// libical does not stop at a fault: it drops the line and leaves an X-LIC-ERROR where it
// was. An empty value ("LOCATION:"), which RFC 5545 allows and web calendars write, is one
// of those faults to libical but nothing is lost by it.
bool harmlessFault(std::string_view text) {
    return text.starts_with("No value for ");
}

// The property a libical fault names ("… value in DTEND property. …"), empty when it names
// none.
std::string faultProperty(std::string_view text) {
    for (std::size_t end = text.find(" property"); end != std::string_view::npos;
         end = text.find(" property", end + 1)) {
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
    return isTimeProperty(name) || name == "RRULE" || name == "DURATION" || name == "TRIGGER" ||
           name == "SUMMARY" || name == "LOCATION" || name == "DESCRIPTION" || name == "UID" ||
           name == "TRANSP" || name == "STATUS";
}

} // namespace

std::optional<std::string> eventFault(icalcomponent* event) {
    std::optional<std::string> fault;
    const auto visit = [&](icalcomponent* component) {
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
    removeProperties(component, ICAL_XLICERROR_PROPERTY);
    eachComponent(component, ICAL_ANY_COMPONENT, removeFaults);
}

const char* tzidOf(icalproperty* property) {
    icalparameter* parameter = icalproperty_get_first_parameter(property, ICAL_TZID_PARAMETER);
    return parameter != nullptr ? icalparameter_get_tzid(parameter) : nullptr;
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
    // libical drops the spaces around a value as it reads it; what is left of one whose
    // ends were control characters is read the same way, so it reads back as itself.
    const auto first = kept.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return kept.substr(first, kept.find_last_not_of(" \t") - first + 1);
}

namespace {

// The calendar components of the text: the VCALENDAR itself, or those of an XROOT.
std::vector<icalcomponent*> calendarsOf(icalcomponent* root) {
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
    for (icalproperty* property : propertiesOf(component, ICAL_ANY_PROPERTY))
        if (const char* tzid = tzidOf(property))
            tzids.insert(tzid);
    eachComponent(component, ICAL_ANY_COMPONENT,
                  [&](icalcomponent* child) { collectZones(child, tzids); });
}

void copyProperty(icalcomponent* from, icalcomponent* to, icalproperty_kind kind) {
    if (icalproperty* property = icalcomponent_get_first_property(from, kind))
        icalcomponent_add_property(to, icalproperty_new_clone(property));
}

} // namespace

// The event as it came: a VCALENDAR with its series and overrides, every property as
// received, and the VTIMEZONEs they name.
std::string sourceOf(icalcomponent* calendar, const std::vector<icalcomponent*>& events,
                     const std::string& uid) {
    Component source(icalcomponent_new_vcalendar());
    copyProperty(calendar, source.get(), ICAL_PRODID_PROPERTY);
    if (icalcomponent_get_first_property(calendar, ICAL_VERSION_PROPERTY) != nullptr)
        copyProperty(calendar, source.get(), ICAL_VERSION_PROPERTY);
    else
        icalcomponent_add_property(source.get(), icalproperty_new_version("2.0"));
    copyProperty(calendar, source.get(), ICAL_CALSCALE_PROPERTY);
    std::set<std::string> tzids;
    for (icalcomponent* event : events)
        collectZones(event, tzids);
    for (const std::string& tzid : tzids)
        if (icalcomponent* zone = definitionIn(calendar, tzid)) {
            icalcomponent* copy = icalcomponent_new_clone(zone);
            removeFaults(copy);
            icalcomponent_add_component(source.get(), copy);
        }
    for (icalcomponent* event : events) {
        icalcomponent* copy = icalcomponent_new_clone(event);
        removeFaults(copy);
        if (!uid.empty() && textOf(icalcomponent_get_uid(copy)) != uid)
            icalcomponent_set_uid(copy, uid.c_str());
        icalcomponent_add_component(source.get(), copy);
    }
    return textOfComponent(source.get());
}

CalendarText parseText(std::string_view text) {
    const std::string terminated(text);
    CalendarText parsed{Component(icalparser_parse_string(terminated.c_str())), {}};
    parsed.calendars = calendarsOf(parsed.root.get());
    return parsed;
}

Appointment withoutSource(Appointment appointment) {
    appointment.source.clear();
    return appointment;
}

} // namespace kelvaro::icalendar
