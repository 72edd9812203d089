// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/clock.h"
#include "core/review/day_review.h"

#include <chrono>
#include <filesystem>
#include <vector>

namespace kelvaro {

// One week of the "how the weeks went" chart: from its Monday, what was finished in it.
struct WeekCounts {
    std::chrono::year_month_day monday;
    ReviewCounts counts;

    bool operator==(const WeekCounts&) const = default;
};

// The last `weeks` weeks up to the one of `now` (Monday to Sunday, the current one last),
// counted from the archive and the day log by each record's date. The archive is kept in
// date order, so only its tail back to the first of those weeks is read, however many years
// it holds. A record whose date cannot be read counts nowhere; a missing file throws Error.
std::vector<WeekCounts> recentWeeks(const std::filesystem::path& archive,
                                    const std::filesystem::path& dayLog, const LocalDateTime& now,
                                    int weeks = 8);

} // namespace kelvaro
