// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/clock.h"

#include <chrono>
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvaro {

// The repeat patterns the recurrence dialog offers. An appointment keeps its rule as RFC
// 5545 RRULE text; this type is what the dialog edits, converted to and from that text.
struct Recurrence {
    enum class Frequency {
        Daily,
        Weekly,
        Monthly,
        Yearly,
        // On the Chinese lunar calendar (RFC 7529 RSCALE=CHINESE). A day that a lunar month
        // lacks (the 30th of a short month), or a leap month that a year lacks, falls back to
        // the day or month before it, so the 30th of the 12th month is always New Year's Eve.
        LunarMonthly,
        LunarYearly,
    };
    enum class Ending { Never, AfterCount, OnDate };

    Frequency frequency = Frequency::Daily;
    int interval = 1; // every n days, weeks, months or years
    // Weekly: ISO weekdays, 1 = Monday .. 7 = Sunday; at least one.
    std::vector<unsigned> weekdays;
    // Monthly and yearly: the day of the month (1..31; -1 is the last day; lunar 1..30), or,
    // when weekOfMonth is not 0, the weekOfMonth-th (1..5, -1 the last) `weekday` of the
    // month ("the second Tuesday"). A month without that day is skipped.
    int dayOfMonth = 1;
    int weekOfMonth = 0;
    unsigned weekday = 1;
    // Yearly: the month, 1..12; lunar yearly: the lunar month, leapMonth for its leap month.
    int month = 1;
    bool leapMonth = false;

    Ending ending = Ending::Never;
    int count = 0;                       // AfterCount: how many occurrences in all
    std::chrono::year_month_day until{}; // OnDate: the last day that may have one

    bool operator==(const Recurrence&) const = default;
};

// The RRULE text of a pattern; an all-day series ends on a date, a timed one at the end of
// that day. Throws Error when the pattern has a value outside its range.
std::string toRule(const Recurrence& recurrence, bool allDay);

// The pattern of a rule, or nothing when the rule is valid but more than the dialog shows
// (BYSETPOS, several month days, an hourly rule...): such a rule is kept and expanded as it
// is. Parts the rule leaves to the series' start (the weekday of "FREQ=WEEKLY", the date of
// "FREQ=YEARLY") are taken from `start`. Throws Error when the text is not a valid RRULE.
std::optional<Recurrence> recurrenceFromRule(std::string_view rule, const LocalDateTime& start);

// Throws Error, in words, when the rule is not valid RRULE text, never gives an occurrence
// from this start, repeats more often than once a minute (times are kept to the minute), or
// counts more than 100,000 occurrences.
void checkRule(std::string_view rule, const LocalDateTime& start, bool allDay);

// The starts the series gives at or after `from` and before `to`, in order, at most
// `limit` of them. The series' own start always counts as its first occurrence, even when
// the rule alone would not give it, and COUNT counts it too (RFC 5545). Exceptions are not
// applied here. A rule checkRule refuses for repeating within a minute, kept from an older
// version, gives its start alone; a count over 100,000 ends there.
std::vector<LocalDateTime> expandRule(std::string_view rule, const LocalDateTime& start,
                                      bool allDay, const LocalDateTime& from,
                                      const LocalDateTime& to,
                                      std::size_t limit = std::numeric_limits<std::size_t>::max());

// No start of the series comes after this one: its UNTIL, or by its COUNT its last start or,
// for a daily or weekly series, a moment found without walking the series (both may lie
// after the last start). Nothing for a series without end.
std::optional<LocalDateTime> lastRuleStart(std::string_view rule, const LocalDateTime& start,
                                           bool allDay);

} // namespace kelvaro
