// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/calendar/days_of_monthes.h"

#include "core/calendar/lunar_tables.h"

#include <stdexcept>

namespace kelvaro {

namespace {

int checkedIndex(int index) {
    if (index < 0 || index >= lunarYearCount) {
        throw std::out_of_range("lunar year index out of range");
    }
    return index;
}

} // namespace

DaysOfMonthes::DaysOfMonthes(int index)
    : yearIndex_(checkedIndex(index)), leapMonth_(static_cast<int>(lunarYearInfo[index] & 0xF)) {
    const std::uint32_t info = lunarYearInfo[index];
    const int leap = leapMonth_;
    // Bits 4..15 are months 12 down to 1. A set bit selects monthDays[14] and a clear one selects
    // monthDays[13].
    std::uint32_t bits = info >> 4; // lowest bit: month 12
    if (leap == 0) {
        days_[13] = 0;
        for (int slot = 12; slot >= 1; --slot) {
            days_[slot] = monthDays[13 + (bits & 1)];
            bits >>= 1;
        }
    } else {
        // Bit 16 picks the leap month's length, and the leap month sits in slot leap+1.
        days_[leap + 1] = monthDays[13 + ((info >> 16) & 1)];
        // With leap 4, slots 13..6 get months 12..5, slot 5 is skipped, and slots 4..1 get months
        // 4..1.
        for (int slot = 13; slot >= 1; --slot) {
            if (slot == leap + 1) {
                continue;
            }
            days_[slot] = monthDays[13 + (bits & 1)];
            bits >>= 1;
        }
    }
}

std::int32_t DaysOfMonthes::daysOf(int slot) const {
    if (slot < 0 || slot > 13) {
        throw std::out_of_range("lunar month slot out of range");
    }
    // Slot 0 is never filled and always reads 0.
    return days_[slot];
}

} // namespace kelvaro
