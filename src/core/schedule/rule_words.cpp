// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/schedule/rule_words.h"

#include "core/base/error.h"
#include "core/calendar/day_notes.h"
#include "core/schedule/recurrence.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace kelvaro {

namespace {

using Frequency = Recurrence::Frequency;

constexpr std::array<std::string_view, 7> weekdayNames{
    "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
constexpr std::array<std::string_view, 12> monthNames{
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<std::string_view, 5> positionNames{"first", "second", "third", "fourth",
                                                        "fifth"};

std::string weekdayName(unsigned isoDay) {
    return isoDay >= 1 && isoDay <= 7 ? std::string(weekdayNames[isoDay - 1]) : std::string();
}

std::string monthName(int month) {
    return month >= 1 && month <= 12 ? std::string(monthNames[month - 1]) : std::string();
}

// 1st, 2nd, 3rd, 4th ... 11th, 12th, 13th ... 21st, 22nd.
std::string ordinal(int n) {
    std::string_view suffix = "th";
    if (n % 100 < 11 || n % 100 > 13) {
        switch (n % 10) {
        case 1:
            suffix = "st";
            break;
        case 2:
            suffix = "nd";
            break;
        case 3:
            suffix = "rd";
            break;
        default:
            break;
        }
    }
    return std::to_string(n) + std::string(suffix);
}

// "Monday", "Monday and Thursday", "Monday, Wednesday and Friday".
std::string listOf(const std::vector<std::string>& items) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            text += i + 1 == items.size() ? " and " : ", ";
        text += items[i];
    }
    return text;
}

// "Every month", "Every 3 months".
std::string every(int interval, std::string_view one, std::string_view many) {
    if (interval == 1)
        return "Every " + std::string(one);
    return "Every " + std::to_string(interval) + " " + std::string(many);
}

// "the second Tuesday", "the last Friday".
std::string nthWeekday(const Recurrence& recurrence) {
    const std::string position = recurrence.weekOfMonth == -1
                                     ? std::string("last")
                                     : std::string(positionNames[static_cast<std::size_t>(
                                           std::clamp(recurrence.weekOfMonth, 1, 5) - 1)]);
    return "the " + position + " " + weekdayName(recurrence.weekday);
}

// "the 15th", "the last day".
std::string dayOfMonth(int day) {
    return day == -1 ? std::string("the last day") : "the " + ordinal(day);
}

std::string ending(const Recurrence& recurrence) {
    switch (recurrence.ending) {
    case Recurrence::Ending::Never:
        break;
    case Recurrence::Ending::AfterCount:
        return recurrence.count == 1 ? std::string(", once")
                                     : ", " + std::to_string(recurrence.count) + " times";
    case Recurrence::Ending::OnDate: {
        const auto& until = recurrence.until;
        return " until " + std::to_string(static_cast<unsigned>(until.day())) + " " +
               monthName(static_cast<int>(static_cast<unsigned>(until.month()))) + " " +
               std::to_string(static_cast<int>(until.year()));
    }
    }
    return {};
}

// A lunar month has 29 or 30 days and the rule falls back to the 29th when it is short
// (RFC 7529's SKIP=BACKWARD), so the 30th and the last day are one and the same.
bool lunarLastDay(int day) {
    return day == 30 || day == -1;
}

// 十五, or for the last day 三十 or 廿九.
std::string lunarDayNames(int day) {
    return lunarLastDay(day) ? lunarDayName(30) + " or " + lunarDayName(29) : lunarDayName(day);
}

// "the 15th of the lunar month (十五)", "the last day of the lunar month (三十 or 廿九)".
std::string lunarMonthlyDay(int day) {
    return (lunarLastDay(day) ? std::string("the last day") : dayOfMonth(day)) +
           " of the lunar month (" + lunarDayNames(day) + ")";
}

// "the 15th of the 8th lunar month (八月十五)". Most years have no leap month of a given
// number, and then the series falls in the ordinary month; the words say so.
std::string lunarYearlyDay(const Recurrence& recurrence) {
    const int month = recurrence.month;
    const int day = recurrence.dayOfMonth;
    const bool leap = recurrence.leapMonth;
    std::string text = lunarLastDay(day) ? std::string("the last day") : dayOfMonth(day);
    text += " of the " + ordinal(month) + (leap ? " leap lunar month (" : " lunar month (");
    text += lunarMonthName(month, leap) + lunarDayNames(day);
    if (leap)
        text += "; in a year without that leap month, " + lunarMonthName(month, false) +
                lunarDayNames(day);
    return text + ")";
}

std::string words(const Recurrence& r) {
    switch (r.frequency) {
    case Frequency::Daily:
        return every(r.interval, "day", "days");
    case Frequency::Weekly: {
        std::vector<unsigned> days = r.weekdays;
        std::sort(days.begin(), days.end());
        days.erase(std::unique(days.begin(), days.end()), days.end());
        std::vector<std::string> names;
        for (unsigned day : days)
            names.push_back(weekdayName(day));
        return every(r.interval, "week", "weeks") + " on " + listOf(names);
    }
    case Frequency::Monthly:
        return every(r.interval, "month", "months") + " on " +
               (r.weekOfMonth != 0 ? nthWeekday(r) : dayOfMonth(r.dayOfMonth));
    case Frequency::Yearly: {
        std::string day;
        if (r.weekOfMonth != 0)
            day = nthWeekday(r) + " of " + monthName(r.month);
        else if (r.dayOfMonth == -1)
            day = "the last day of " + monthName(r.month);
        else
            day = std::to_string(r.dayOfMonth) + " " + monthName(r.month);
        return every(r.interval, "year", "years") + " on " + day;
    }
    case Frequency::LunarMonthly:
        return every(r.interval, "month", "months") + " on " + lunarMonthlyDay(r.dayOfMonth);
    case Frequency::LunarYearly:
        return every(r.interval, "year", "years") + " on " + lunarYearlyDay(r);
    }
    return std::string(undescribedRuleText);
}

} // namespace

std::string describeRule(std::string_view rule, const LocalDateTime& start) {
    if (rule.empty())
        return {};
    std::optional<Recurrence> recurrence;
    try {
        recurrence = recurrenceFromRule(rule, start);
    } catch (const Error&) {
        // Not valid RRULE text: said the same way as a rule too rich for the dialog.
    }
    if (!recurrence)
        return std::string(undescribedRuleText);
    return words(*recurrence) + ending(*recurrence);
}

} // namespace kelvaro
