// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/schedule/recurrence.h"

#include "core/base/error.h"
#include "core/calendar/conversion_error.h"
#include "core/calendar/lunar_calendar.h"
#include "core/schedule/ical_time.h"
#include "core/schedule/rule_steps.h"
#include "core/schedule/schedule_time.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <libical/ical.h>
#include <limits>

namespace kelvaro {

namespace {

using ruleSteps::monthDayStarts;
using ruleSteps::none;
using ruleSteps::steppedStarts;

// libical hands back the RSCALE name of a parsed rule in memory the caller frees; a rule
// built here points at this constant instead, which libical only reads.
char chineseScale[] = "CHINESE";

// A rule parsed from text, owning what libical allocated for it.
class ParsedRule final {
public:
    explicit ParsedRule(std::string_view text) {
        const std::string terminated(text);
        icalerror_clear_errno();
        rule_ = icalrecurrencetype_from_string(terminated.c_str());
        if (rule_.freq == ICAL_NO_RECURRENCE || text.empty())
            throw Error("\"" + terminated + "\" is not a valid recurrence rule");
    }
    ~ParsedRule() { std::free(rule_.rscale); }
    ParsedRule(const ParsedRule&) = delete;
    ParsedRule& operator=(const ParsedRule&) = delete;

    const icalrecurrencetype& get() const { return rule_; }

private:
    icalrecurrencetype rule_{};
};

std::string ruleText(icalrecurrencetype& rule) {
    char* text = icalrecurrencetype_as_string_r(&rule);
    if (text == nullptr)
        throw Error("The recurrence cannot be written as a rule");
    std::string result(text);
    icalmemory_free_buffer(text);
    return result;
}

LocalDateTime localTime(const icaltimetype& time) {
    if (time.is_date)
        return LocalDateTime{time.year, time.month, time.day, 0, 0, 0};
    return LocalDateTime{time.year, time.month, time.day, time.hour, time.minute, 0};
}

// libical numbers weekdays from Sunday = 1; ours are ISO, Monday = 1.
short icalWeekday(unsigned isoWeekday) {
    return static_cast<short>(isoWeekday % 7 + 1);
}

unsigned isoWeekday(int icalWeekday) {
    return icalWeekday == ICAL_SUNDAY_WEEKDAY ? 7u : static_cast<unsigned>(icalWeekday - 1);
}

// BYDAY's encoding: the weekday plus eight times the position, signed by the position.
short encodedDay(unsigned isoDay, int position) {
    const int magnitude = (position < 0 ? -position : position) * 8 + icalWeekday(isoDay);
    return static_cast<short>(position < 0 ? -magnitude : magnitude);
}

short encodedMonth(int month, bool leap) {
    return static_cast<short>(leap ? month + 0x1000 : month);
}

int countOf(const short* values, std::size_t capacity) {
    std::size_t n = 0;
    while (n < capacity && values[n] != ICAL_RECURRENCE_ARRAY_MAX)
        ++n;
    return static_cast<int>(n);
}

void require(bool condition, const char* what) {
    if (!condition)
        throw Error(what);
}

bool isLunar(Recurrence::Frequency frequency) {
    return frequency == Recurrence::Frequency::LunarMonthly ||
           frequency == Recurrence::Frequency::LunarYearly;
}

icaltimetype untilOf(const std::chrono::year_month_day& day, bool allDay) {
    const LocalDateTime last{static_cast<int>(day.year()),
                             static_cast<int>(static_cast<unsigned>(day.month())),
                             static_cast<int>(static_cast<unsigned>(day.day())),
                             23,
                             59,
                             0};
    icaltimetype until = icalTime(last, allDay);
    if (!allDay)
        until.second = 59;
    return until;
}

} // namespace

std::string toRule(const Recurrence& recurrence, bool allDay) {
    using Frequency = Recurrence::Frequency;
    const bool lunar = isLunar(recurrence.frequency);
    require(recurrence.interval >= 1 && recurrence.interval <= 1000,
            "The recurrence interval must be between 1 and 1000");

    icalrecurrencetype rule;
    icalrecurrencetype_clear(&rule);
    rule.interval = static_cast<short>(recurrence.interval);
    rule.week_start = ICAL_MONDAY_WEEKDAY;

    switch (recurrence.frequency) {
    case Frequency::Daily:
        rule.freq = ICAL_DAILY_RECURRENCE;
        break;
    case Frequency::Weekly: {
        rule.freq = ICAL_WEEKLY_RECURRENCE;
        require(!recurrence.weekdays.empty(), "A weekly recurrence needs at least one weekday");
        std::vector<unsigned> days = recurrence.weekdays;
        std::sort(days.begin(), days.end());
        days.erase(std::unique(days.begin(), days.end()), days.end());
        for (std::size_t i = 0; i < days.size(); ++i) {
            require(days[i] >= 1 && days[i] <= 7, "A weekday must be between 1 and 7");
            rule.by_day[i] = encodedDay(days[i], 0);
        }
        break;
    }
    case Frequency::Monthly:
    case Frequency::Yearly:
    case Frequency::LunarMonthly:
    case Frequency::LunarYearly: {
        const bool monthly = recurrence.frequency == Frequency::Monthly ||
                             recurrence.frequency == Frequency::LunarMonthly;
        rule.freq = monthly ? ICAL_MONTHLY_RECURRENCE : ICAL_YEARLY_RECURRENCE;
        if (recurrence.weekOfMonth != 0 && !lunar) {
            require(recurrence.weekOfMonth == -1 ||
                        (recurrence.weekOfMonth >= 1 && recurrence.weekOfMonth <= 5),
                    "The week of the month must be 1 to 5, or the last");
            require(recurrence.weekday >= 1 && recurrence.weekday <= 7,
                    "A weekday must be between 1 and 7");
            rule.by_day[0] = encodedDay(recurrence.weekday, recurrence.weekOfMonth);
        } else {
            require(recurrence.weekOfMonth == 0, "A lunar recurrence falls on a day of the month");
            const int last = lunar ? 30 : 31;
            require(recurrence.dayOfMonth == -1 ||
                        (recurrence.dayOfMonth >= 1 && recurrence.dayOfMonth <= last),
                    lunar ? "The day of a lunar month must be between 1 and 30"
                          : "The day of the month must be between 1 and 31, or the last");
            rule.by_month_day[0] = static_cast<short>(recurrence.dayOfMonth);
        }
        if (!monthly) {
            require(recurrence.month >= 1 && recurrence.month <= 12,
                    "The month must be between 1 and 12");
            require(!recurrence.leapMonth || lunar, "Only a lunar month can be a leap month");
            rule.by_month[0] = encodedMonth(recurrence.month, recurrence.leapMonth);
        }
        if (lunar) {
            rule.rscale = chineseScale;
            rule.skip = ICAL_SKIP_BACKWARD;
        }
        break;
    }
    }

    switch (recurrence.ending) {
    case Recurrence::Ending::Never:
        break;
    case Recurrence::Ending::AfterCount:
        require(recurrence.count >= 1, "A recurrence that ends after a number of times needs one");
        rule.count = recurrence.count;
        break;
    case Recurrence::Ending::OnDate:
        require(recurrence.until.ok(), "The recurrence's last day is not a valid date");
        rule.until = untilOf(recurrence.until, allDay);
        break;
    }
    return ruleText(rule);
}

std::optional<Recurrence> recurrenceFromRule(std::string_view text, const LocalDateTime& start) {
    const ParsedRule parsed(text);
    // A rule may leave the day, weekday or month to the series' start ("FREQ=YEARLY" is a
    // birthday); the dialog's type names them, so they are filled in from the start.
    icalrecurrencetype rule = parsed.get();
    if (rule.rscale == nullptr) {
        const bool noDays = rule.by_day[0] == ICAL_RECURRENCE_ARRAY_MAX;
        const bool noMonthDays = rule.by_month_day[0] == ICAL_RECURRENCE_ARRAY_MAX;
        const bool noMonths = rule.by_month[0] == ICAL_RECURRENCE_ARRAY_MAX;
        if (rule.freq == ICAL_WEEKLY_RECURRENCE && noDays) {
            rule.by_day[0] = encodedDay(start.isoWeekday(), 0);
            rule.by_day[1] = ICAL_RECURRENCE_ARRAY_MAX;
        }
        if ((rule.freq == ICAL_MONTHLY_RECURRENCE || rule.freq == ICAL_YEARLY_RECURRENCE) &&
            noDays && noMonthDays) {
            rule.by_month_day[0] = static_cast<short>(start.day);
            rule.by_month_day[1] = ICAL_RECURRENCE_ARRAY_MAX;
        }
        if (rule.freq == ICAL_YEARLY_RECURRENCE && noMonths) {
            rule.by_month[0] = static_cast<short>(start.month);
            rule.by_month[1] = ICAL_RECURRENCE_ARRAY_MAX;
        }
    }

    Recurrence recurrence;
    const bool lunar = rule.rscale != nullptr;
    if (lunar && std::string_view(rule.rscale) != "CHINESE" &&
        std::string_view(rule.rscale) != "chinese")
        return std::nullopt;
    const int days = countOf(rule.by_day, ICAL_BY_DAY_SIZE);
    const int monthDays = countOf(rule.by_month_day, ICAL_BY_MONTHDAY_SIZE);
    const int months = countOf(rule.by_month, ICAL_BY_MONTH_SIZE);

    recurrence.interval = rule.interval;
    switch (rule.freq) {
    case ICAL_DAILY_RECURRENCE:
        recurrence.frequency = Recurrence::Frequency::Daily;
        break;
    case ICAL_WEEKLY_RECURRENCE:
        recurrence.frequency = Recurrence::Frequency::Weekly;
        for (int i = 0; i < days; ++i) {
            if (icalrecurrencetype_day_position(rule.by_day[i]) != 0)
                return std::nullopt;
            recurrence.weekdays.push_back(
                isoWeekday(icalrecurrencetype_day_day_of_week(rule.by_day[i])));
        }
        break;
    case ICAL_MONTHLY_RECURRENCE:
        recurrence.frequency =
            lunar ? Recurrence::Frequency::LunarMonthly : Recurrence::Frequency::Monthly;
        break;
    case ICAL_YEARLY_RECURRENCE:
        recurrence.frequency =
            lunar ? Recurrence::Frequency::LunarYearly : Recurrence::Frequency::Yearly;
        if (months != 1)
            return std::nullopt;
        recurrence.month = icalrecurrencetype_month_month(rule.by_month[0]);
        recurrence.leapMonth = icalrecurrencetype_month_is_leap(rule.by_month[0]) != 0;
        break;
    default:
        return std::nullopt;
    }
    if (rule.freq == ICAL_MONTHLY_RECURRENCE || rule.freq == ICAL_YEARLY_RECURRENCE) {
        if (days == 1 && monthDays == 0 && !lunar) {
            recurrence.weekOfMonth = icalrecurrencetype_day_position(rule.by_day[0]);
            recurrence.weekday = isoWeekday(icalrecurrencetype_day_day_of_week(rule.by_day[0]));
        } else if (days == 0 && monthDays == 1) {
            recurrence.dayOfMonth = rule.by_month_day[0];
        } else {
            return std::nullopt;
        }
    }
    if (rule.count > 0) {
        recurrence.ending = Recurrence::Ending::AfterCount;
        recurrence.count = rule.count;
    } else if (!icaltime_is_null_time(rule.until)) {
        recurrence.ending = Recurrence::Ending::OnDate;
        recurrence.until = std::chrono::year{rule.until.year} /
                           std::chrono::month{static_cast<unsigned>(rule.until.month)} /
                           std::chrono::day{static_cast<unsigned>(rule.until.day)};
    }

    // Whatever this type cannot hold (BYSETPOS, BYHOUR, a week start other than Monday, a
    // lunar rule that skips missing days...) shows as a difference once written back.
    try {
        const bool allDay = rule.until.is_date != 0;
        const ParsedRule again(toRule(recurrence, allDay));
        icalrecurrencetype mine = again.get();
        icalrecurrencetype theirs = rule;
        // The until time of a timed rule is written as the end of its day; any time on the
        // same day ends the series at the same occurrence for the dialog's purposes.
        theirs.until = mine.until;
        if (ruleText(mine) != ruleText(theirs))
            return std::nullopt;
    } catch (const Error&) {
        return std::nullopt;
    }
    return recurrence;
}

namespace {

// The solar day of a lunar date, its day moved back to the month's last when the month is
// shorter (RFC 7529's SKIP=BACKWARD); nothing outside the lunar tables.
std::optional<std::chrono::sys_days> solarDayOf(int year, int month, bool leap, int day) {
    CalendarDate lunar;
    lunar.year = year;
    lunar.month = month;
    lunar.isLeap = leap;
    for (lunar.day = day; lunar.day >= std::min(day, 29); --lunar.day) {
        try {
            return std::chrono::sys_days{std::chrono::year{1900} / 1 / 31} +
                   std::chrono::days{lunarDaysFromBase(lunar)};
        } catch (const ConversionError&) {
            // A 30th the month lacks: the 29th is tried next.
        }
    }
    return std::nullopt;
}

int leapMonthOf(int year) {
    return daysOfMonthes(year - 1900).leapMonth();
}

// Lunar rules are expanded by the program's own lunar tables, the ones its anniversaries
// use. libical takes its lunar dates from ICU's astronomical calendar, which puts a few new
// moons a day away from the published tables (New Year 2027 and 2030 among them), and
// version 3.0 misplaces yearly lunar rules with an interval; the rule text stays RFC 7529
// all the same. Empty when the start is outside the tables (lunar 1900..2049).
std::vector<LocalDateTime> expandLunar(const Recurrence& rule, const LocalDateTime& start,
                                       bool allDay, const LocalDateTime& from,
                                       const LocalDateTime& to, std::size_t limit) {
    std::vector<LocalDateTime> starts;
    CalendarDate solar;
    solar.year = start.year;
    solar.month = start.month;
    solar.day = start.day;
    CalendarDate first;
    if (!solarToLunar(solar, first))
        return starts;
    const auto at = [&](std::chrono::sys_days day) {
        const std::chrono::year_month_day ymd{day};
        LocalDateTime moment{static_cast<int>(ymd.year()),
                             static_cast<int>(static_cast<unsigned>(ymd.month())),
                             static_cast<int>(static_cast<unsigned>(ymd.day())),
                             0,
                             0,
                             0};
        if (!allDay) {
            moment.hour = start.hour;
            moment.minute = start.minute;
        }
        return moment;
    };
    std::optional<LocalDateTime> until;
    if (rule.ending == Recurrence::Ending::OnDate)
        until = LocalDateTime{static_cast<int>(rule.until.year()),
                              static_cast<int>(static_cast<unsigned>(rule.until.month())),
                              static_cast<int>(static_cast<unsigned>(rule.until.day())),
                              23,
                              59,
                              59};
    const int day = rule.dayOfMonth == -1 ? 30 : rule.dayOfMonth;
    const bool yearly = rule.frequency == Recurrence::Frequency::LunarYearly;

    // The periods in calendar order: a year, or a month with the leap month counted as one.
    int year = first.year;
    int month = first.month;
    bool leap = first.isLeap;
    int made = 0;
    bool startMade = false;
    while (year <= 2049) {
        std::optional<std::chrono::sys_days> date;
        if (yearly) {
            const bool hasLeap = rule.leapMonth && leapMonthOf(year) == rule.month;
            date = solarDayOf(year, rule.month, hasLeap, day);
        } else {
            date = solarDayOf(year, month, leap, day);
        }
        if (date) {
            const LocalDateTime moment = at(*date);
            if (!(moment < start)) {
                // A start the rule does not give is the first occurrence all the same, and
                // counts as one (RFC 5545).
                if (made == 0 && moment != start)
                    made = 1;
                if ((until && *until < moment) || !(moment < to))
                    break;
                if (rule.ending == Recurrence::Ending::AfterCount && made >= rule.count)
                    break;
                ++made;
                startMade = startMade || moment == start;
                if (!(moment < from))
                    starts.push_back(moment);
            }
        }
        for (int step = 0; step < rule.interval; ++step) {
            if (yearly) {
                ++year;
            } else if (!leap && leapMonthOf(year) == month) {
                leap = true;
            } else {
                leap = false;
                if (++month > 12) {
                    month = 1;
                    ++year;
                }
            }
        }
    }
    if (!startMade && !(start < from) && start < to)
        starts.insert(starts.begin(), start);
    if (starts.size() > limit)
        starts.resize(limit);
    return starts;
}

} // namespace

namespace {

// A series is kept to the minute, so a rule that gives more than one start a minute
// (FREQ=SECONDLY, or several BYSECOND values) would give the same minute again and again,
// tens of thousands of them a day.
bool repeatsWithinAMinute(const icalrecurrencetype& rule) {
    return rule.freq == ICAL_SECONDLY_RECURRENCE ||
           countOf(rule.by_second, ICAL_BY_SECOND_SIZE) > 1;
}

// How many times a counted series may repeat. A counted series cannot be entered part way,
// so every expansion walks it from its first occurrence: this bounds that walk (a fraction
// of a second) whatever a file says.
constexpr int mostOccurrences = 100000;

// The period a rule that repeats within the day steps by, in minutes; 0 for the others.
std::int64_t subDailyPeriod(const icalrecurrencetype& rule) {
    if (rule.freq == ICAL_MINUTELY_RECURRENCE)
        return rule.interval;
    if (rule.freq == ICAL_HOURLY_RECURRENCE)
        return std::int64_t(rule.interval) * 60;
    return 0;
}

} // namespace

void checkRule(std::string_view text, const LocalDateTime& start, bool allDay) {
    const ParsedRule parsed(text);
    if (repeatsWithinAMinute(parsed.get()))
        throw Error("The series repeats more often than once a minute; once a minute is the "
                    "most a series can repeat");
    if (parsed.get().count > mostOccurrences)
        throw Error("The series repeats " + std::to_string(parsed.get().count) +
                    " times; a series can repeat at most " + std::to_string(mostOccurrences) +
                    " times");
    icalrecur_iterator* iterator = icalrecur_iterator_new(parsed.get(), icalTime(start, allDay));
    if (iterator == nullptr)
        throw Error("The recurrence rule \"" + std::string(text) + "\" gives no dates");
    icalrecur_iterator_free(iterator);
}

std::vector<LocalDateTime> expandRule(std::string_view text, const LocalDateTime& start,
                                      bool allDay, const LocalDateTime& from,
                                      const LocalDateTime& to, std::size_t limit) {
    std::vector<LocalDateTime> starts;
    if (limit == 0 || !(from < to))
        return starts;
    const ParsedRule parsed(text);
    const bool startIncluded = !(start < from) && start < to;
    // Such a rule is refused now; one kept by an older version stays a single occurrence
    // at its start, where it can be seen, changed or deleted.
    if (repeatsWithinAMinute(parsed.get())) {
        if (startIncluded)
            starts.push_back(start);
        return starts;
    }
    if (parsed.get().rscale != nullptr)
        if (const auto lunar = recurrenceFromRule(text, start))
            return expandLunar(*lunar, start, allDay, from, to, limit);

    icalrecurrencetype rule = parsed.get();
    const bool counted = rule.count > 0;
    if (counted)
        rule.count = std::min(rule.count, mostOccurrences);
    if (auto stepped = steppedStarts(rule, start, allDay, from, to, limit))
        return std::move(*stepped);
    if (auto monthly = monthDayStarts(rule, start, allDay, from, to, limit))
        return std::move(*monthly);
    // The iterator starts at the first start the rule gives: the series' own start when the
    // rule gives it, else a later one, and then the start is an occurrence besides (RFC
    // 5545). COUNT counts the whole series, the series' start included.
    icaltimetype first = icalTime(start, allDay);
    const std::int64_t period = allDay ? 0 : subDailyPeriod(rule);
    if (!counted && period > 0 && start < from) {
        // Hourly and minutely rules are entered by moving their start on by whole periods,
        // which leaves every step where it was: libical's own jump keeps the start's hour
        // for a minutely rule.
        const std::int64_t periods =
            (scheduleTime::wallMinutes(from) - scheduleTime::wallMinutes(start)) / period;
        first = icalTime(scheduleTime::addMinutes(start, periods * period), false);
    }
    icalrecur_iterator* iterator = icalrecur_iterator_new(rule, first);
    if (iterator == nullptr) {
        if (startIncluded)
            starts.push_back(start);
        return starts;
    }
    // Jumping ahead saves walking years of a long series; libical refuses it for a counted
    // rule, whose occurrences must then be counted from the start.
    if (!counted && period == 0 && start < from)
        icalrecur_iterator_set_start(iterator, icalTime(from, allDay));

    if (startIncluded)
        starts.push_back(start);
    const icaltimetype seriesStart = icalTime(start, allDay);
    int given = 0; // by the rule, from the series' start: what COUNT counts
    bool startOffRule = false;
    while (starts.size() < limit) {
        const icaltimetype next = icalrecur_iterator_next(iterator);
        if (icaltime_is_null_time(next))
            break;
        if (counted) {
            if (++given == 1)
                startOffRule = icaltime_compare(next, seriesStart) != 0;
            if (startOffRule && given >= rule.count)
                break;
        }
        const LocalDateTime moment = localTime(next);
        if (!(moment < to))
            break;
        if (moment < from || (startIncluded && moment == start))
            continue;
        starts.push_back(moment);
    }
    icalrecur_iterator_free(iterator);
    return starts;
}

namespace {

// A start no occurrence of a counted daily or weekly series comes after, found without
// walking it: COUNT periods hold them all when each period holds one at least. Nothing for
// the rules that may leave periods empty.
std::optional<LocalDateTime> countedBound(const icalrecurrencetype& rule,
                                          const LocalDateTime& start) {
    if (!ruleSteps::plainDayRule(rule) ||
        (rule.freq != ICAL_DAILY_RECURRENCE && rule.freq != ICAL_WEEKLY_RECURRENCE) ||
        !none(rule.by_month_day) || !none(rule.by_month))
        return std::nullopt;
    for (int i = 0; i < ICAL_BY_DAY_SIZE && rule.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i)
        if (icalrecurrencetype_day_position(rule.by_day[i]) != 0)
            return std::nullopt;
    // A week always holds the weekdays asked for; a day does only when none are asked for,
    // else seven days in a row do, and so do seven steps of a day interval.
    const bool everyPeriod = rule.freq == ICAL_WEEKLY_RECURRENCE || none(rule.by_day);
    const std::int64_t days = std::int64_t(rule.count) * rule.interval *
                              (rule.freq == ICAL_WEEKLY_RECURRENCE ? 7 : 1) * (everyPeriod ? 1 : 7);
    if (days > 3'000'000) // beyond the calendar's years
        return std::nullopt;
    return scheduleTime::addDays(start, static_cast<int>(days));
}

} // namespace

std::optional<LocalDateTime> lastRuleStart(std::string_view text, const LocalDateTime& start,
                                           bool allDay) {
    const ParsedRule parsed(text);
    const icalrecurrencetype& rule = parsed.get();
    if (repeatsWithinAMinute(rule))
        return start;
    if (rule.count > 0) {
        if (const auto bound = countedBound(rule, start))
            return bound;
        const auto starts =
            expandRule(text, start, allDay, start, LocalDateTime{9999, 12, 31, 23, 59, 0});
        return starts.empty() ? start : starts.back();
    }
    if (!icaltime_is_null_time(rule.until))
        return std::max(start, localTime(rule.until));
    return std::nullopt;
}

} // namespace kelvaro
