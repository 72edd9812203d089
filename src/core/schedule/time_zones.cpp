// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/schedule/time_zones.h"

#include "core/schedule/schedule_time.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <libical/ical.h>
#include <map>
#include <memory>
#include <mutex>

namespace kelvaro::timeZones {

namespace {

namespace fs = std::filesystem;

struct ZoneFree {
    void operator()(icaltimezone* zone) const { icaltimezone_free(zone, 1); }
};

std::mutex& guard() {
    static std::mutex mutex;
    return mutex;
}

bool isUtcName(std::string_view zone) {
    return zone == "UTC" || zone == "Etc/UTC" || zone == "Z" || zone == "GMT" || zone == "Etc/GMT";
}

// A zone the calendar defined itself, read once: the same text always gives the same rules.
icaltimezone* definedZone(std::string_view definition) {
    static std::map<std::string, std::unique_ptr<icaltimezone, ZoneFree>, std::less<>> zones;
    if (const auto found = zones.find(definition); found != zones.end())
        return found->second.get();
    std::unique_ptr<icaltimezone, ZoneFree> zone;
    const std::string text(definition);
    icalcomponent* component = icalparser_parse_string(text.c_str());
    if (component != nullptr && icalcomponent_isa(component) != ICAL_VTIMEZONE_COMPONENT) {
        icalcomponent* inner =
            icalcomponent_get_first_component(component, ICAL_VTIMEZONE_COMPONENT);
        if (inner != nullptr) {
            icalcomponent_remove_component(component, inner);
            icalcomponent_free(component);
        }
        component = inner;
    }
    if (component != nullptr) {
        zone.reset(icaltimezone_new());
        if (icaltimezone_set_component(zone.get(), component) == 0) {
            icalcomponent_free(component);
            zone.reset();
        }
    }
    icaltimezone* result = zone.get();
    // A calendar defines a handful of zones; a file crafted with thousands must not keep
    // them all. No zone is used outside the guard, so none is in use while they go.
    if (zones.size() >= 64)
        zones.clear();
    zones.emplace(text, std::move(zone));
    return result;
}

// The zone's rules; null for floating times and for a zone nobody defines. The caller holds
// the guard: libical loads the system's zones lazily and not thread-safely.
icaltimezone* resolve(std::string_view zone, std::string_view definition, bool& known) {
    known = true;
    if (zone.empty())
        return nullptr;
    if (isUtcName(zone))
        return icaltimezone_get_utc_timezone();
    if (!definition.empty())
        if (icaltimezone* own = definedZone(definition))
            return own;
    const std::string name(zone);
    if (icaltimezone* builtin = icaltimezone_get_builtin_timezone(name.c_str()))
        return builtin;
    known = false;
    return icaltimezone_get_utc_timezone();
}

std::string zoneFromPath(const std::string& path) {
    const std::string marker = "zoneinfo/";
    const auto at = path.rfind(marker);
    return at == std::string::npos ? std::string() : path.substr(at + marker.size());
}

std::string readSystemZone() {
    if (const char* tz = std::getenv("TZ"); tz != nullptr && *tz != '\0') {
        std::string name = *tz == ':' ? tz + 1 : tz;
        if (!name.empty() && name.front() == '/')
            return zoneFromPath(name);
        // A POSIX rule ("CET-1CEST") names no zone of the database.
        if (name.find_first_of("0123456789,<") != std::string::npos &&
            name.find('/') == std::string::npos && !isUtcName(name))
            return {};
        return name;
    }
    std::error_code error;
    const fs::path link = fs::read_symlink("/etc/localtime", error);
    if (!error) {
        const std::string name = zoneFromPath(link.string());
        if (!name.empty())
            return name;
    }
    std::ifstream file("/etc/timezone");
    std::string name;
    std::getline(file, name);
    return name;
}

LocalDateTime wallOf(const icaltimetype& time) {
    return LocalDateTime{time.year, time.month, time.day, time.hour, time.minute, 0};
}

icaltimetype icalOf(const LocalDateTime& wall) {
    icaltimetype time = icaltime_null_time();
    time.year = wall.year;
    time.month = wall.month;
    time.day = wall.day;
    time.hour = wall.hour;
    time.minute = wall.minute;
    return time;
}

} // namespace

std::string systemZoneName() {
    // TZ is what the C library goes by, and tests change it; the rest is read once per TZ.
    static std::string lastTz = "\x01";
    static std::string lastName;
    const char* tz = std::getenv("TZ");
    const std::string current = tz == nullptr ? std::string("\x02") : std::string(tz);
    const std::lock_guard lock(guard());
    if (current != lastTz) {
        lastName = readSystemZone();
        lastTz = current;
    }
    return lastName;
}

bool isKnown(std::string_view zone, std::string_view definition) {
    const std::lock_guard lock(guard());
    bool known = false;
    resolve(zone, definition, known);
    return known;
}

bool isUsersWallClock(std::string_view zone, std::string_view definition) {
    if (zone.empty())
        return true;
    if (!definition.empty())
        return false;
    return zone == systemZoneName();
}

std::int64_t toUtc(const LocalDateTime& wall, std::string_view zone, std::string_view definition) {
    if (zone.empty())
        return scheduleTime::utcFromLocal(wall);
    const std::lock_guard lock(guard());
    bool known = false;
    icaltimezone* rules = resolve(zone, definition, known);
    // libical reads a skipped time with the offset after the change and a repeated one as
    // its second coming; RFC 5545 wants the offset before the change and the first. So the
    // offsets a day either side are tried, and the earliest moment that shows this wall time
    // wins; none shows it only in a gap, which takes the offset from before.
    const std::int64_t asUtc = scheduleTime::wallMinutes(wall) * 60;
    const auto offsetAt = [&](std::int64_t moment) {
        const icaltimetype shown =
            icaltime_from_timet_with_zone(static_cast<time_t>(moment), 0, rules);
        return scheduleTime::wallMinutes(wallOf(shown)) * 60 - (moment - moment % 60);
    };
    const auto shows = [&](std::int64_t moment) {
        return wallOf(icaltime_from_timet_with_zone(static_cast<time_t>(moment), 0, rules)) ==
               LocalDateTime{wall.year, wall.month, wall.day, wall.hour, wall.minute, 0};
    };
    const std::int64_t before = asUtc - offsetAt(asUtc - 86400);
    const std::int64_t after = asUtc - offsetAt(asUtc + 86400);
    const bool beforeShows = shows(before);
    const bool afterShows = shows(after);
    if (beforeShows && afterShows)
        return std::min(before, after);
    if (afterShows)
        return after;
    return before;
}

LocalDateTime fromUtc(std::int64_t unixSeconds, std::string_view zone,
                      std::string_view definition) {
    if (zone.empty())
        return scheduleTime::localFromUtc(unixSeconds);
    const std::lock_guard lock(guard());
    bool known = false;
    icaltimezone* rules = resolve(zone, definition, known);
    return wallOf(icaltime_from_timet_with_zone(static_cast<time_t>(unixSeconds), 0, rules));
}

LocalDateTime toLocal(const LocalDateTime& wall, std::string_view zone,
                      std::string_view definition) {
    if (isUsersWallClock(zone, definition))
        return wall;
    return scheduleTime::localFromUtc(toUtc(wall, zone, definition));
}

LocalDateTime fromLocal(const LocalDateTime& local, std::string_view zone,
                        std::string_view definition) {
    if (isUsersWallClock(zone, definition))
        return local;
    return fromUtc(scheduleTime::utcFromLocal(local), zone, definition);
}

} // namespace kelvaro::timeZones
