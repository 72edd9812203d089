// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

namespace kelvaro {

// The month lengths of one lunar year in calendar order. Slots 1..13: in a year with leap
// month L, slots 1..L are months 1..L, slot L+1 is the leap month and slots L+2..13 are
// months L+1..12; without one, slot 13 is 0.
class DaysOfMonthes final {
public:
    // The slots of year index i (year - 1900). An index outside 0..149 throws
    // std::out_of_range.
    explicit DaysOfMonthes(int index);

    // Slot outside 0..13 throws std::out_of_range.
    std::int32_t daysOf(int slot) const;

    int yearIndex() const { return yearIndex_; }
    // The ordinary month the leap month follows, 0 for none.
    int leapMonth() const { return leapMonth_; }

private:
    std::array<std::int32_t, 14> days_{};
    int yearIndex_;
    int leapMonth_;
};

} // namespace kelvaro
