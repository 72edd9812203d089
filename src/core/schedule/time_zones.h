// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/clock.h"

#include <string>
#include <string_view>

// The zones appointments are kept in, and the user's own. An appointment's times are wall
// times of its zone: empty for floating times, "UTC", or a zone name that the system's zone
// database knows or that a VTIMEZONE component (`definition`) defines. The user's zone is
// the process's (TZ, else the system's).
namespace kelvaro::timeZones {

// The name of the process's zone ("Europe/Berlin"): TZ when it names one, else the zone
// /etc/localtime links to, else /etc/timezone; empty when none can be told.
std::string systemZoneName();

// Whether times of the zone can be placed: floating, UTC, a name the system's database
// knows, or a definition that reads as a VTIMEZONE.
bool isKnown(std::string_view zone, std::string_view definition = {});

// Whether a wall time of the zone is the same wall time for the user (floating times, and
// the user's own zone), so nothing needs converting.
bool isUsersWallClock(std::string_view zone, std::string_view definition = {});

// The user's wall time of a wall time of the zone. A time the zone's clocks skip is read
// with the offset before the change (RFC 5545), so it lands after the gap. An unknown zone
// is read as UTC.
LocalDateTime toLocal(const LocalDateTime& wall, std::string_view zone,
                      std::string_view definition = {});
// The zone's wall time of the user's wall time.
LocalDateTime fromLocal(const LocalDateTime& local, std::string_view zone,
                        std::string_view definition = {});

// The zone's wall time of a moment in seconds since the epoch, and back.
LocalDateTime fromUtc(std::int64_t unixSeconds, std::string_view zone,
                      std::string_view definition = {});
std::int64_t toUtc(const LocalDateTime& wall, std::string_view zone,
                   std::string_view definition = {});

} // namespace kelvaro::timeZones
