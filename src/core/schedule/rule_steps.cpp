// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/schedule/rule_steps.h"

#include "core/schedule/schedule_time.h"

#include <algorithm>
#include <array>
#include <limits>

namespace kelvaro::ruleSteps {

namespace {

LocalDateTime localTime(const icaltimetype& time) {
    if (time.is_date)
        return LocalDateTime{time.year, time.month, time.day, 0, 0, 0};
    return LocalDateTime{time.year, time.month, time.day, time.hour, time.minute, 0};
}

unsigned isoWeekday(int icalWeekday) {
    return icalWeekday == ICAL_SUNDAY_WEEKDAY ? 7u : static_cast<unsigned>(icalWeekday - 1);
}

// The rule's UNTIL on the series' wall clock (nothing inside when it has none), or nothing
// when it is of another kind than the start or in UTC: such a rule is left to libical.
std::optional<std::optional<LocalDateTime>> untilOnTheWallClock(const icalrecurrencetype& rule,
                                                                bool allDay) {
    if (icaltime_is_null_time(rule.until))
        return std::optional<LocalDateTime>{};
    if ((rule.until.is_date != 0) != allDay || icaltime_is_utc(rule.until))
        return std::nullopt;
    return std::optional<LocalDateTime>{localTime(rule.until)};
}

} // namespace

bool none(const short* values) {
    return values[0] == ICAL_RECURRENCE_ARRAY_MAX;
}

bool plainDayRule(const icalrecurrencetype& rule) {
    return rule.rscale == nullptr && none(rule.by_second) && none(rule.by_minute) &&
           none(rule.by_hour) && none(rule.by_year_day) && none(rule.by_week_no) &&
           none(rule.by_set_pos);
}

// The starts of a daily rule with nothing else asked (every n days), or of a weekly one
// that asks at most for weekdays, worked out on the wall clock: the commonest series, for
// which libical takes microseconds a step. Nothing for any other rule.
std::optional<std::vector<LocalDateTime>>
steppedStarts(const icalrecurrencetype& rule, const LocalDateTime& start, bool allDay,
              const LocalDateTime& from, const LocalDateTime& to, std::size_t limit) {
    const bool weekly = rule.freq == ICAL_WEEKLY_RECURRENCE;
    if (!plainDayRule(rule) || (rule.freq != ICAL_DAILY_RECURRENCE && !weekly) ||
        rule.interval < 1 || !none(rule.by_month_day) || !none(rule.by_month) ||
        (!weekly && !none(rule.by_day)))
        return std::nullopt;
    const auto wallUntil = untilOnTheWallClock(rule, allDay);
    if (!wallUntil)
        return std::nullopt;
    const std::optional<LocalDateTime>& until = *wallUntil;
    // The weekdays asked for, by ISO number; the start's own when none are.
    std::array<bool, 8> asked{};
    int perWeek = 0;
    if (none(rule.by_day)) {
        asked[start.isoWeekday()] = true;
    } else {
        for (int i = 0; i < ICAL_BY_DAY_SIZE && rule.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
            if (icalrecurrencetype_day_position(rule.by_day[i]) != 0)
                return std::nullopt;
            asked[isoWeekday(icalrecurrencetype_day_day_of_week(rule.by_day[i]))] = true;
        }
    }
    for (bool day : asked)
        perWeek += day ? 1 : 0;

    const std::int64_t count =
        rule.count > 0 ? rule.count : std::numeric_limits<std::int64_t>::max();
    std::vector<LocalDateTime> starts;
    // Takes a start in order; false once no later one can be wanted.
    const auto take = [&](const LocalDateTime& moment) {
        if (!(moment < to) || (until && *until < moment))
            return false;
        if (!(moment < from)) // `from` may have seconds
            starts.push_back(moment);
        return starts.size() < limit;
    };
    const LocalDateTime startDay = scheduleTime::dayOf(start);
    const std::int64_t daysAhead = (scheduleTime::wallMinutes(scheduleTime::dayOf(from)) -
                                    scheduleTime::wallMinutes(startDay)) /
                                   (24 * 60);
    const auto at = [&](std::int64_t day) {
        return scheduleTime::addMinutes(start, day * 24 * 60);
    };

    if (!weekly) {
        for (std::int64_t k = daysAhead > 0 ? daysAhead / rule.interval : 0; k < count; ++k)
            if (!take(at(k * rule.interval)))
                break;
        return starts;
    }

    // Weeks begin on the rule's week start; every interval-th one, from the start's, holds
    // the weekdays asked for.
    const unsigned weekStart =
        rule.week_start == ICAL_NO_WEEKDAY ? 1u : isoWeekday(rule.week_start);
    const int intoWeek = static_cast<int>((start.isoWeekday() + 7 - weekStart) % 7);
    const auto weekdayAt = [&](int offset) { return (weekStart - 1 + offset) % 7 + 1; };
    std::int64_t made = 0;
    // A start on a weekday not asked for is an occurrence all the same, and counts.
    if (!asked[start.isoWeekday()]) {
        made = 1;
        if (count < 1 || !take(start))
            return starts;
    }
    int firstWeek = 0; // occurrences of the start's week from the start on
    for (int offset = intoWeek; offset < 7; ++offset)
        firstWeek += asked[weekdayAt(offset)] ? 1 : 0;
    const std::int64_t period = 7 * std::int64_t(rule.interval);
    std::int64_t week = daysAhead + intoWeek > 0 ? (daysAhead + intoWeek) / period : 0;
    if (week > 0)
        made += firstWeek + (week - 1) * perWeek;
    for (; made < count; ++week) {
        for (int offset = week == 0 ? intoWeek : 0; offset < 7 && made < count; ++offset) {
            if (!asked[weekdayAt(offset)])
                continue;
            ++made;
            if (!take(at(week * period + offset - intoWeek)))
                return starts;
        }
    }
    return starts;
}

// The starts of a monthly rule on days of the month, or of a yearly one on days of months,
// each asked or the start's, counted out on the calendar; a month that lacks a day asked
// for passes it over (RFC 5545). Nothing for any other rule.
std::optional<std::vector<LocalDateTime>>
monthDayStarts(const icalrecurrencetype& rule, const LocalDateTime& start, bool allDay,
               const LocalDateTime& from, const LocalDateTime& to, std::size_t limit) {
    const bool yearly = rule.freq == ICAL_YEARLY_RECURRENCE;
    if (!plainDayRule(rule) || (rule.freq != ICAL_MONTHLY_RECURRENCE && !yearly) ||
        rule.interval < 1 || !none(rule.by_day) || (!yearly && !none(rule.by_month)))
        return std::nullopt;
    // A yearly rule naming months without days, or days without months, is read in more
    // than one way; libical's reading stands.
    if (yearly && none(rule.by_month) != none(rule.by_month_day))
        return std::nullopt;
    const auto wallUntil = untilOnTheWallClock(rule, allDay);
    if (!wallUntil)
        return std::nullopt;
    const std::optional<LocalDateTime>& until = *wallUntil;
    std::vector<int> days;
    for (int i = 0; i < ICAL_BY_MONTHDAY_SIZE && rule.by_month_day[i] != ICAL_RECURRENCE_ARRAY_MAX;
         ++i)
        days.push_back(rule.by_month_day[i]);
    if (days.empty())
        days.push_back(start.day);
    std::vector<int> months;
    for (int i = 0; i < ICAL_BY_MONTH_SIZE && rule.by_month[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        if (icalrecurrencetype_month_is_leap(rule.by_month[i]))
            return std::nullopt;
        months.push_back(icalrecurrencetype_month_month(rule.by_month[i]));
    }
    if (months.empty())
        months.push_back(start.month);
    std::sort(months.begin(), months.end());

    const int hour = allDay ? 0 : start.hour;
    const int minute = allDay ? 0 : start.minute;
    // The days of one month the rule gives, in order.
    const auto daysOfMonth = [&](int year, int month) {
        const int length = static_cast<int>(static_cast<unsigned>(std::chrono::year_month_day_last{
            std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} /
            std::chrono::last}
                                                                      .day()));
        std::vector<int> found;
        for (int day : days) {
            const int resolved = day > 0 ? day : length + 1 + day;
            if (resolved >= 1 && resolved <= length)
                found.push_back(resolved);
        }
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        return found;
    };

    const std::int64_t count =
        rule.count > 0 ? rule.count : std::numeric_limits<std::int64_t>::max();
    std::vector<LocalDateTime> starts;
    const auto take = [&](const LocalDateTime& moment) {
        if (!(moment < to) || (until && *until < moment))
            return false;
        if (!(moment < from))
            starts.push_back(moment);
        return starts.size() < limit;
    };
    const auto startDays = daysOfMonth(start.year, start.month);
    const bool startOn =
        (!yearly || std::binary_search(months.begin(), months.end(), start.month)) &&
        std::binary_search(startDays.begin(), startDays.end(), start.day);
    std::int64_t made = 0;
    if (!startOn) {
        made = 1;
        if (!take(start))
            return starts;
    }
    for (std::int64_t period = 0; made < count; ++period) {
        const std::int64_t first = std::int64_t(start.year) * 12 + (yearly ? 0 : start.month - 1) +
                                   period * rule.interval * (yearly ? 12 : 1);
        const int year = static_cast<int>(first / 12);
        if (year > 9999 || !(LocalDateTime{year, int(first % 12) + 1, 1, 0, 0, 0} < to) ||
            (until && *until < LocalDateTime{year, int(first % 12) + 1, 1, 0, 0, 0}))
            break;
        for (int month : yearly ? months : std::vector<int>{int(first % 12) + 1}) {
            for (int day : daysOfMonth(year, month)) {
                const LocalDateTime moment{year, month, day, hour, minute, 0};
                if (moment < start)
                    continue;
                if (made >= count)
                    return starts;
                ++made;
                if (!take(moment))
                    return starts;
            }
        }
    }
    return starts;
}

} // namespace kelvaro::ruleSteps
