// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Internal to the recurrences: the commonest rules counted out on the wall clock, where
// libical takes microseconds a step through ICU's calendar. Each gives nothing for a rule it
// does not cover, which is then left to libical; tests compare the two readings.

#include "core/base/clock.h"

#include <cstddef>
#include <libical/ical.h>
#include <optional>
#include <vector>

namespace kelvaro::ruleSteps {

// Whether a BY... list of libical's is empty.
bool none(const short* values);
// A Gregorian rule that asks for no time of day (BYHOUR, BYMINUTE, BYSECOND) and none of
// BYYEARDAY, BYWEEKNO and BYSETPOS: the only rules counted out here without libical.
bool plainDayRule(const icalrecurrencetype& rule);

// The starts in [from, to), at most `limit`, of a daily rule with nothing else asked (every
// n days), or of a weekly one that asks at most for weekdays.
std::optional<std::vector<LocalDateTime>> steppedStarts(const icalrecurrencetype& rule,
                                                        const LocalDateTime& start, bool allDay,
                                                        const LocalDateTime& from,
                                                        const LocalDateTime& to, std::size_t limit);

// The same for a monthly rule on days of the month, or a yearly one on days of months; a
// month that lacks a day asked for passes it over (RFC 5545).
std::optional<std::vector<LocalDateTime>>
monthDayStarts(const icalrecurrencetype& rule, const LocalDateTime& start, bool allDay,
               const LocalDateTime& from, const LocalDateTime& to, std::size_t limit);

} // namespace kelvaro::ruleSteps
