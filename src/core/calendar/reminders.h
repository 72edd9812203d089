// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/clock.h"
#include "core/calendar/anu_list_data.h"

#include <string>
#include <string_view>
#include <vector>

namespace kelvaro {

// The reminder lines for today, at most one per anniversary, in list order: today,
// tomorrow, 2 to 5 days ahead, exactly 15 or exactly 30 days ahead. A solar anniversary is
// looked up in today's year, a lunar one in the lunar year with the number of today's year;
// one that is no date that year gives no line.
std::vector<std::string> refreshReminders(const std::vector<AnuListData>& anniversaries,
                                          const LocalDateTime& today);

// The days from today to the anniversary in the year it is looked up in (negative: passed),
// or -1 when it is no date that year.
int daysUntilAnniversary(const AnuListData& anniversary, const LocalDateTime& today);

// The label text: today's date as the user writes it, then today's lunar date, or
// "Unknown date" when today cannot be converted.
std::string lunarTodayText(std::string_view shortDate, const LocalDateTime& today);

} // namespace kelvaro
