// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/calendar/lunar_tables.h"

#include <array>
#include <cstdint>

namespace kelvaro {

// The length in days of every lunar year 1900..2049, computed once from the descriptors.
class DaysOfYear final {
public:
    DaysOfYear();

    // Index = lunar year - 1900; outside 0..149 throws std::out_of_range.
    std::int32_t daysOf(int index) const;

private:
    std::array<std::int32_t, lunarYearCount> days_{};
};

} // namespace kelvaro
