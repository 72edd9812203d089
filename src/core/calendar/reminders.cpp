// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/calendar/reminders.h"

#include "core/calendar/lunar_calendar.h"

#include <chrono>

namespace kelvaro {

namespace {

// Hour 0 keeps solarToLunar from moving the date to the next day.
CalendarDate solarDay(const LocalDateTime& moment) {
    return CalendarDate{moment.year, moment.month, moment.day, 0, 0, false};
}

std::string reminderLine(int days, const std::string& name) {
    // Any other count, including -1 and past dates, gives an empty line, which refreshReminders
    // drops.
    switch (days) {
    case 0:
        return "Today is " + name;
    case 1:
        return "Tomorrow is " + name;
    case 2:
    case 3:
    case 4:
    case 5:
        return std::to_string(days) + " days later is " + name;
    case 15:
        return "Half a month later is " + name;
    case 30:
        return "One month later is " + name;
    default:
        return {};
    }
}

} // namespace

int daysUntilAnniversary(const AnuListData& anniversary, const LocalDateTime& today) {
    if (!anniversary.isSolar) {
        // The lunar year takes today's solar year number; daysUntilLunar returns -1 when that date
        // is no lunar date.
        return daysUntilLunar(solarDay(today), CalendarDate{today.year, anniversary.month,
                                                            anniversary.day, 0, 0, false});
    }
    using namespace std::chrono;
    // Numbers outside these ranges are refused before they become chrono month and day values.
    // date.ok() then catches days such as 31 April or 29 February in a common year.
    if (anniversary.month < 1 || anniversary.month > 12 || anniversary.day < 1 ||
        anniversary.day > 31) {
        return -1;
    }
    const year_month_day date{year{today.year}, month{static_cast<unsigned>(anniversary.month)},
                              day{static_cast<unsigned>(anniversary.day)}};
    if (!date.ok()) {
        return -1;
    }
    return static_cast<int>((sys_days{date} - sys_days{today.date()}).count());
}

std::vector<std::string> refreshReminders(const std::vector<AnuListData>& anniversaries,
                                          const LocalDateTime& today) {
    std::vector<std::string> lines;
    for (const AnuListData& anniversary : anniversaries) {
        std::string line = reminderLine(daysUntilAnniversary(anniversary, today), anniversary.name);
        if (!line.empty()) {
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

std::string lunarTodayText(std::string_view shortDate, const LocalDateTime& today) {
    // The record is only read when solarToLunar succeeds and fills it.
    CalendarDate lunar;
    const std::string lunarText =
        solarToLunar(solarDay(today), lunar) ? lunarToText(lunar) : "Unknown date";
    return std::string(shortDate) + " " + lunarText;
}

} // namespace kelvaro
