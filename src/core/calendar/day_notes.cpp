// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/calendar/day_notes.h"

#include "core/calendar/lunar_calendar.h"

#include <array>

namespace kelvaro {

namespace {

// These are the numerals one to ten, looked up by value minus 1.
constexpr std::array<const char*, 10> digits{"一", "二", "三", "四", "五",
                                             "六", "七", "八", "九", "十"};

} // namespace

std::string lunarDayName(int day) {
    if (day < 1 || day > 30)
        return {};
    // Days 1..10 take 初: 1 gives 初一 and 10 gives 初十.
    if (day <= 10)
        return std::string("初") + digits[static_cast<std::size_t>(day - 1)];
    // Days 11..19 are 十 plus the units digit: 15 gives 十五.
    if (day < 20)
        return std::string("十") + digits[static_cast<std::size_t>(day - 11)];
    if (day == 20)
        return "二十";
    // Days 21..29 take 廿: 23 gives 廿三. Only 30 is left after this.
    if (day < 30)
        return std::string("廿") + digits[static_cast<std::size_t>(day - 21)];
    return "三十";
}

std::string lunarMonthName(int month, bool isLeap) {
    if (month < 1 || month > 12)
        return {};
    // Months 1, 11 and 12 have their own names. The others use the numeral: 2 gives 二 and 10 gives
    // 十, so the result is 十月.
    std::string name = month == 1    ? "正"
                       : month == 11 ? "冬"
                       : month == 12 ? "腊"
                                     : digits[static_cast<std::size_t>(month - 1)];
    return (isLeap ? "闰" : "") + name + "月";
}

DayNotes dayNotes(std::chrono::year_month_day date, const std::vector<AnuListData>& anniversaries) {
    DayNotes notes;
    // An impossible date such as 30 February gives an empty caption and no anniversary.
    if (!date.ok())
        return notes;
    const CalendarDate solar{static_cast<int>(date.year()), static_cast<int>(unsigned(date.month())),
                             static_cast<int>(unsigned(date.day())), 0, 0, false};
    CalendarDate lunar;
    // When the date is outside the lunar range, the caption stays empty and no lunar anniversary
    // can match.
    const bool hasLunar = solarToLunar(solar, lunar);
    if (hasLunar)
        notes.lunarCaption =
            lunar.day == 1 ? lunarMonthName(lunar.month, lunar.isLeap) : lunarDayName(lunar.day);
    for (const AnuListData& anniversary : anniversaries) {
        // Lunar anniversaries skip leap months: one on the 4th month, day 10, does not fall on day
        // 10 of a leap 4th month. A solar 29 February matches only in leap years.
        const bool falls =
            anniversary.isSolar
                ? anniversary.month == solar.month && anniversary.day == solar.day
                : hasLunar && !lunar.isLeap && anniversary.month == lunar.month &&
                      anniversary.day == lunar.day;
        if (falls) {
            notes.anniversary = true;
            break;
        }
    }
    return notes;
}

} // namespace kelvaro
