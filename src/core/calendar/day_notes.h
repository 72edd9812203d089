// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/calendar/anu_list_data.h"

#include <chrono>
#include <string>
#include <vector>

namespace kelvaro {

// 1..30 as Chinese wall calendars write the lunar day: 初一 .. 初十, 十一 .. 二十, 廿一 .. 三十.
// UTF-8; empty outside 1..30.
std::string lunarDayName(int day);
// 正月, 二月 .. 十月, 冬月, 腊月; a leap month with 闰 before it. Empty outside 1..12.
std::string lunarMonthName(int month, bool isLeap);

// What a month calendar writes under a day number.
struct DayNotes {
    // The lunar day, or on the first day of a lunar month that month's name; empty outside
    // the lunar calendar's range.
    std::string lunarCaption;
    // An anniversary of the list falls on the day: a solar one on its month and day, a lunar
    // one on its day of the ordinary lunar month, as the reminders count them.
    bool anniversary = false;
};

DayNotes dayNotes(std::chrono::year_month_day date, const std::vector<AnuListData>& anniversaries);

} // namespace kelvaro
