// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/clock.h"

#include <string>
#include <string_view>

namespace kelvaro {

// What a person reads for a repeat rule: "Every week on Monday and Thursday until 31 March
// 2027", "Every year on the 15th of the 8th lunar month (八月十五)". Parts the rule leaves to
// the series' start (the weekday of a plain weekly rule) are taken from `start`. A rule the
// recurrence dialog cannot show, or one that is not valid, gives one short sentence saying
// so rather than its text, which can be longer than any dialog is wide. UTF-8; never throws
// Error.
std::string describeRule(std::string_view rule, const LocalDateTime& start);

// The sentence describeRule gives for a rule it cannot put in words.
inline constexpr std::string_view undescribedRuleText = "Repeats by a rule Kelvaro cannot describe";

} // namespace kelvaro
