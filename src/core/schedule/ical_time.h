// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/clock.h"

#include <libical/ical.h>

namespace kelvaro {

// A moment of ours as libical's floating local time; an all-day one as a date.
inline icaltimetype icalTime(const LocalDateTime& moment, bool allDay) {
    icaltimetype time = icaltime_null_time();
    time.year = moment.year;
    time.month = moment.month;
    time.day = moment.day;
    if (allDay) {
        time.is_date = 1;
    } else {
        time.hour = moment.hour;
        time.minute = moment.minute;
    }
    return time;
}

} // namespace kelvaro
