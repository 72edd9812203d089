// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/clock.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Arithmetic on floating local times. Appointments live on the wall clock: stepping a day
// from 09:00 gives 09:00 again, whatever the zone does that night. Only iCalendar times
// that name a zone or UTC meet the real zone, the process's own (TZ).
namespace kelvaro::scheduleTime {

// Minutes since 1970-01-01 00:00 on the wall clock, with no zone; seconds are dropped.
std::int64_t wallMinutes(const LocalDateTime& moment);
LocalDateTime fromWallMinutes(std::int64_t minutes);
LocalDateTime addMinutes(const LocalDateTime& moment, std::int64_t minutes);
LocalDateTime addDays(const LocalDateTime& moment, int days);
// Midnight of the moment's day.
LocalDateTime dayOf(const LocalDateTime& moment);

// A real date (no 31 April), hour 0..23, minute 0..59, years 1..9999.
bool isValid(const LocalDateTime& moment);

// The wall-clock time in the process's zone of a moment in seconds since the epoch (UTC).
LocalDateTime localFromUtc(std::int64_t unixSeconds);
// The moment the process's zone shows this wall-clock time; in the hour a clock change
// skips or repeats, whichever the C library picks.
std::int64_t utcFromLocal(const LocalDateTime& moment);

// "2024-03-05 09:00", the form the appointments database keeps: sortable, readable in any
// SQLite browser, the same in every locale.
std::string formatMinute(const LocalDateTime& moment);
std::optional<LocalDateTime> parseMinute(std::string_view text);

} // namespace kelvaro::scheduleTime
