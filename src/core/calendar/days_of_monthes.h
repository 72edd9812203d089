// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

namespace kelvaro {

// The month lengths of one lunar year in calendar order, refilled only when another year
// is asked for. Slots 1..13: in a year with leap month L, slots 1..L are months 1..L, slot
// L+1 is the leap month and slots L+2..13 are months L+1..12; without one, slot 13 is 0.
class DaysOfMonthes final {
public:
    // Fills the slots for year index i (year - 1900) and returns its leap month, 0 for
    // none. An index outside 0..149 throws std::out_of_range.
    int loadYear(int index);

    // Slot outside 0..13 throws std::out_of_range.
    std::int32_t daysOf(int slot) const;

    int yearIndex() const { return yearIndex_; }
    int leapMonth() const { return leapMonth_; }

private:
    std::array<std::int32_t, 14> days_{};
    int yearIndex_ = -1;
    int leapMonth_ = 0;
};

} // namespace kelvaro
