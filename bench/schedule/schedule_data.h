// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/schedule/appointment.h"
#include "core/schedule/schedule_time.h"

#include <string>
#include <vector>

namespace kelvaro::bench {

// Five years of appointments around mid-2025: 4,500 single ones spread over the days and
// hours, and 500 series of every kind, a tenth of them lunar, some with exceptions.
inline std::vector<Appointment> fiveThousand() {
    // Indexed by kind below. The last two, with RSCALE=CHINESE, are the lunar ones.
    const char* rules[] = {
        "FREQ=DAILY",
        "FREQ=WEEKLY;BYDAY=MO,WE,FR",
        "FREQ=WEEKLY;INTERVAL=2;BYDAY=TU",
        "FREQ=MONTHLY;BYMONTHDAY=15",
        "FREQ=MONTHLY;BYDAY=2TU",
        "FREQ=YEARLY;BYMONTH=6;BYMONTHDAY=1",
        "FREQ=DAILY;COUNT=400",
        "FREQ=WEEKLY;BYDAY=SA;UNTIL=20271231T235959",
        "RSCALE=CHINESE;FREQ=YEARLY;BYMONTHDAY=15;BYMONTH=8;SKIP=BACKWARD",
        "RSCALE=CHINESE;FREQ=MONTHLY;BYMONTHDAY=1;SKIP=BACKWARD",
    };
    std::vector<Appointment> all;
    const LocalDateTime origin{2023, 1, 2, 8, 0, 0};
    for (int i = 0; i < 5000; ++i) {
        Appointment a;
        a.uid = "bench-" + std::to_string(i);
        a.subject = "Appointment " + std::to_string(i);
        a.location = i % 3 == 0 ? "Office" : "";
        a.label = i % 10;
        a.reminder = i % 4 == 0;
        a.reminderMinutes = 15;
        a.message = i % 5 == 0 ? "Some notes about what to bring along." : "";
        // Every tenth index is a series, which gives 500 series and 4,500 single appointments.
        if (i % 10 == 0) {
            // The kind cycles 0 to 9 over the series, so each rule is used 50 times: i = 80 gives
            // kind 8 and i = 90 gives kind 9.
            const int kind = (i / 10) % 10;
            a.rule = rules[kind];
            const bool lunar = kind >= 8;
            // Lunar series start on a fixed all-day date in 2024. The others start at the origin
            // plus i % 700 days and i % 9 hours, so i = 10 starts at 2023-01-12 09:00 and lasts 45
            // minutes.
            a.start = lunar ? LocalDateTime{2024, kind == 8 ? 9 : 2, kind == 8 ? 17 : 10, 0, 0, 0}
                            : scheduleTime::addMinutes(origin, (i % 700) * 1440 + (i % 9) * 60);
            a.allDay = lunar;
            a.end =
                lunar ? scheduleTime::addDays(a.start, 1) : scheduleTime::addMinutes(a.start, 45);
            // Only multiples of 30 with a kind from 0 to 4 get an exception, their first
            // occurrence deleted: i = 30 (kind 3) does, and i = 60 (kind 6) does not.
            if (i % 30 == 0 && !lunar && kind < 5)
                a.deletedOccurrences.push_back(a.start);
        } else {
            // The day offset i * 37 % 1826 spreads the single appointments over about five years.
            // For example, i = 1 gives 37 days and 1 hour, which is 2023-02-08 09:00.
            a.start = scheduleTime::addMinutes(origin, (i * 37 % 1826) * 1440 + (i % 12) * 60);
            // Each lasts 30, 60, 90 or 120 minutes, chosen by i % 4.
            a.end = scheduleTime::addMinutes(a.start, 30 + i % 4 * 30);
        }
        all.push_back(std::move(a));
    }
    return all;
}

} // namespace kelvaro::bench
