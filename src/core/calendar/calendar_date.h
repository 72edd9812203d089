// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace kelvaro {

// One date record for both calendars, passed by value. For a lunar date, isLeap marks the
// leap month that follows the ordinary month of the same number.
struct CalendarDate {
    std::int32_t year = 1900;
    std::int32_t month = 1;   // 1..12
    std::int32_t day = 1;     // from 1
    std::int32_t hour = 0;    // 0..23; only the solar-to-lunar conversion reads it
    std::int32_t weekday = 0; // 0 = Sunday .. 6 = Saturday
    bool isLeap = false;

    bool operator==(const CalendarDate&) const = default;
};

} // namespace kelvaro
