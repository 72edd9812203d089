// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/schedule/schedule_time.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace kelvaro::scheduleTime {

namespace {

using namespace std::chrono;

// Counts civil-calendar days since 1970-01-01; the count is negative for earlier dates.
sys_days daysOf(const LocalDateTime& moment) {
    return sys_days{moment.date()};
}

// Reads exactly `count` decimal digits from `at` into `value`, so at 0 with count 2, "0930" gives
// 9. It returns false if the digits run past the end or one of them is not a digit.
bool digitsAt(std::string_view text, std::size_t at, std::size_t count, int& value) {
    if (at + count > text.size())
        return false;
    value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

} // namespace

// For example, 2024-03-05 09:00 is day 19787, so it gives 19787 × 1440 + 540 = 28493820.
std::int64_t wallMinutes(const LocalDateTime& moment) {
    const std::int64_t days = daysOf(moment).time_since_epoch().count();
    return days * 1440 + moment.hour * 60 + moment.minute;
}

// Division truncates toward zero, so a negative remainder is moved into the previous day. For -1:
// days 0 and rest -1 become days -1 and rest 1439, which is 1969-12-31 23:59. Seconds come back as
// 0.
LocalDateTime fromWallMinutes(std::int64_t minutes) {
    std::int64_t days = minutes / 1440;
    std::int64_t rest = minutes % 1440;
    if (rest < 0) {
        rest += 1440;
        --days;
    }
    const year_month_day ymd{sys_days{std::chrono::days{days}}};
    return LocalDateTime{static_cast<int>(ymd.year()),
                         static_cast<int>(static_cast<unsigned>(ymd.month())),
                         static_cast<int>(static_cast<unsigned>(ymd.day())),
                         static_cast<int>(rest / 60),
                         static_cast<int>(rest % 60),
                         0};
}

// The sum goes through wall minutes, so crossing midnight, a month or a year follows the calendar.
// A day is always 1440 minutes, whatever the zone does.
LocalDateTime addMinutes(const LocalDateTime& moment, std::int64_t minutes) {
    return fromWallMinutes(wallMinutes(moment) + minutes);
}

LocalDateTime addDays(const LocalDateTime& moment, int days) {
    return addMinutes(moment, std::int64_t{days} * 1440);
}

LocalDateTime dayOf(const LocalDateTime& moment) {
    return LocalDateTime{moment.year, moment.month, moment.day, 0, 0, 0};
}

// The ranges are checked first, so date() only sees plausible parts. Its ok() then rejects 31
// April and 29 February outside leap years.
bool isValid(const LocalDateTime& moment) {
    if (moment.year < 1 || moment.year > 9999 || moment.month < 1 || moment.month > 12 ||
        moment.day < 1 || moment.day > 31)
        return false;
    return moment.date().ok() && moment.hour >= 0 && moment.hour < 24 && moment.minute >= 0 &&
           moment.minute < 60 && moment.second >= 0 && moment.second < 60;
}

// Converts through the process's zone. If localtime_r fails, the result is 1970-01-01 00:00.
// Seconds are dropped.
LocalDateTime localFromUtc(std::int64_t unixSeconds) {
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm parts{};
    if (::localtime_r(&t, &parts) == nullptr)
        return LocalDateTime{1970, 1, 1, 0, 0, 0};
    return LocalDateTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                         parts.tm_hour,        parts.tm_min,     0};
}

// A tm_isdst of -1 lets mktime work out whether daylight time applies. A time mktime cannot
// represent comes back as -1.
std::int64_t utcFromLocal(const LocalDateTime& moment) {
    std::tm parts{};
    parts.tm_year = moment.year - 1900;
    parts.tm_mon = moment.month - 1;
    parts.tm_mday = moment.day;
    parts.tm_hour = moment.hour;
    parts.tm_min = moment.minute;
    parts.tm_sec = moment.second;
    parts.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&parts));
}

// Every field is zero-padded to a fixed width, so the text sorts in time order. Seconds are not
// written.
std::string formatMinute(const LocalDateTime& moment) {
    char text[24];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", moment.year, moment.month,
                  moment.day, moment.hour, moment.minute);
    return text;
}

// The length and separators are checked before any digit. isValid then rejects impossible values
// such as month 13 or 24:00.
std::optional<LocalDateTime> parseMinute(std::string_view text) {
    LocalDateTime moment;
    if (text.size() != 16 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':')
        return std::nullopt;
    if (!digitsAt(text, 0, 4, moment.year) || !digitsAt(text, 5, 2, moment.month) ||
        !digitsAt(text, 8, 2, moment.day) || !digitsAt(text, 11, 2, moment.hour) ||
        !digitsAt(text, 14, 2, moment.minute))
        return std::nullopt;
    if (!isValid(moment))
        return std::nullopt;
    return moment;
}

} // namespace kelvaro::scheduleTime
