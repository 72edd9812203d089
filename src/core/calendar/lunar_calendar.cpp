// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/calendar/lunar_calendar.h"

#include "core/calendar/conversion_error.h"
#include "core/calendar/lunar_tables.h"

#include <cstddef>
#include <stdexcept>
#include <vector>

namespace kelvaro {

namespace {

// Holds one length per lunar year and one month-length table per year index, built once from each
// index.
struct LunarTables {
    DaysOfYear years;
    std::vector<DaysOfMonthes> months;

    LunarTables() {
        months.reserve(lunarYearCount);
        for (int i = 0; i < lunarYearCount; ++i) {
            months.emplace_back(i);
        }
    }
};

// Built by whichever thread asks first; the language makes the others wait for it.
const LunarTables& tables() {
    static const LunarTables built;
    return built;
}

// Messages carry one decimal number in place of %d.
[[noreturn]] void fail(const std::string& before, int number, const std::string& after) {
    throw ConversionError(before + std::to_string(number) + after);
}

} // namespace

// Only the building matters, so the returned reference is discarded.
void createLunarTables() {
    (void)tables();
}

int lastLunarYear() {
    return firstLunarYear + lunarYearCount - 1;
}

const DaysOfYear& daysOfYear() {
    return tables().years;
}

const DaysOfMonthes& daysOfMonthes(int index) {
    if (index < 0 || index >= lunarYearCount) {
        throw std::out_of_range("lunar year index out of range");
    }
    return tables().months[static_cast<std::size_t>(index)];
}

bool isLeapYear(int year) {
    // Gregorian rule: 1900 is not a leap year, 2000 is.
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int solarDayNumber(const CalendarDate& date) {
    // b is the number of whole years from 1201 up to the year before this one.
    const int b = date.year - 1201;
    if (b < 0) {
        fail("年份 ", date.year, " 小于 1201，无法处理");
    }
    if (date.month < 1 || date.month > 12) {
        fail("月份 ", date.month, " 超出范围");
    }
    const bool leap = isLeapYear(date.year);
    // monthDays[2] holds 28, so a leap February's 29th is checked here.
    const int lastDay = (date.month == 2 && leap) ? 29 : monthDays[date.month];
    if (date.day < 1 || date.day > lastDay) {
        throw ConversionError("每月天数数据错误");
    }
    // b/4 - b/100 + b/400 counts the leap years among those b years because 1201 starts right
    // after a 400-year boundary; for 1900-01-31, b = 699 gives 255135 + 174 - 6 + 1 = 255304, and
    // the day adds 30.
    int n = 365 * b + b / 4 - b / 100 + b / 400;
    for (int m = 1; m < date.month; ++m) {
        n += monthDays[m];
    }
    // The leap day only moves dates after February.
    if (date.month > 2 && leap) {
        n += 1;
    }
    return n + date.day - 1;
}

int solarDaysFromBase(const CalendarDate& date) {
    return solarDayNumber(date) - solarDayNumber(solarBase);
}

void daysToLunar(int n, CalendarDate& lunar) {
    if (n < 0) {
        fail("天数 ", n, " 早于农历 1900 年一月一日，无法处理");
    }
    const DaysOfYear& years = daysOfYear();
    int i = 0;
    // Whole lunar years are taken off while n is at least a year's length, leaving n as the day
    // within year i.
    while (i < lunarYearCount && n >= years.daysOf(i)) {
        n -= years.daysOf(i);
        ++i;
    }
    if (i == lunarYearCount) {
        fail("年份数 ", lunarYearCount, " 超出能处理的范围");
    }

    const DaysOfMonthes& months = daysOfMonthes(i);
    const int leap = months.leapMonth();
    // n is below the year's length, so a slot always takes it before slot 14.
    int slot = 1;
    while (n >= months.daysOf(slot)) {
        n -= months.daysOf(slot);
        ++slot;
    }

    lunar.isLeap = false;
    if (leap > 0) {
        // With leap = 4, slot 5 is the leap fourth month and slot 6 is ordinary month 5, so slots
        // above the leap month step down by one.
        lunar.isLeap = slot == leap + 1;
        if (slot > leap) {
            --slot;
        }
    }
    lunar.year = firstLunarYear + i;
    lunar.month = slot;
    lunar.day = n + 1;
}

bool solarToLunar(const CalendarDate& solar, CalendarDate& lunar) {
    try {
        const int n = solarDaysFromBase(solar);
        // The work goes into a copy, so a throw leaves the caller's record unchanged.
        CalendarDate result = lunar;
        daysToLunar(solar.hour == 23 ? n + 1 : n, result);
        result.hour = solar.hour;
        // Day 0 (1900-01-31) was a Wednesday.
        result.weekday = ((n + 3) % 7 + 7) % 7;
        lunar = result;
        return true;
    } catch (const ConversionError&) {
        return false;
    }
}

int lunarDaysFromBase(const CalendarDate& lunar) {
    const int y = lunar.year - firstLunarYear;
    if (y < 0 || y >= lunarYearCount) {
        fail("年份 ", lunar.year, " 超出能处理的范围");
    }
    const DaysOfYear& years = daysOfYear();
    int n = 0;
    for (int k = 0; k < y; ++k) {
        n += years.daysOf(k);
    }

    const DaysOfMonthes& months = daysOfMonthes(y);
    const int leap = months.leapMonth();
    if (lunar.isLeap && leap != lunar.month) {
        fail("指定月份 ", lunar.month, " 并非闰月");
    }
    if (lunar.month < 1 || lunar.month > 12) {
        fail("月份 ", lunar.month, " 超出范围");
    }
    for (int slot = 1; slot < lunar.month; ++slot) {
        n += months.daysOf(slot);
    }
    // The leap month and every month after it sit one slot later. With leap = 4 and month 6, the
    // loop summed slots 1..5, this adds slot 6 (month 5), and the day is checked in slot 7.
    const bool shifted = (leap != 0 && lunar.month > leap) || (lunar.isLeap && lunar.month == leap);
    const int slot = shifted ? lunar.month + 1 : lunar.month;
    if (shifted) {
        n += months.daysOf(lunar.month);
    }
    if (lunar.day < 1 || lunar.day > months.daysOf(slot)) {
        fail("日期 ", lunar.day, " 超出范围");
    }
    return n + lunar.day - 1;
}

int daysUntilLunar(const CalendarDate& solar, const CalendarDate& lunar) {
    try {
        return lunarDaysFromBase(lunar) - solarDaysFromBase(solar);
    } catch (const ConversionError&) {
        return -1;
    }
}

std::string numberToChinese(int n) {
    if (n < 0 || n > 39) {
        throw std::out_of_range("number outside 0..39");
    }
    if (n >= 30) {
        // For example, 35 gives 卅五, and 30 gives 卅 followed by the circle at index 0.
        return std::string(thirtyText) + std::string(chineseDigits[n - 30]);
    }
    if (n >= 20) {
        return std::string(twentyText) + std::string(chineseDigits[n - 20]);
    }
    if (n >= 10) {
        return std::string(tenText) + std::string(chineseDigits[n - 10]);
    }
    return std::string(chineseDigits[n]);
}

std::string lunarToText(const CalendarDate& lunar) {
    const int y = lunar.year - firstLunarYear;
    // For lunar 2004, y = 104 gives stem 0 (甲) and branch 8 (申, 猴).
    const int stem = ((y + stemBase) % 10 + 10) % 10;
    const int branch = ((y + branchBase) % 12 + 12) % 12;
    std::string text;
    text += heavenlyStems[stem];
    text += earthlyBranches[branch];
    text += zodiacNames[branch];
    text += yearText;
    if (lunar.isLeap) {
        text += leapText;
    }
    text += numberToChinese(lunar.month);
    text += monthText;
    text += numberToChinese(lunar.day);
    text += dayText;
    return text;
}

} // namespace kelvaro
