// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/calendar/days_of_year.h"

#include <stdexcept>

namespace kelvaro {

DaysOfYear::DaysOfYear() {
    for (int i = 0; i < lunarYearCount; ++i) {
        const std::uint32_t info = lunarYearInfo[i];
        // A leap month's length, chosen by bit 16, is counted only when the low four bits name a
        // leap month. Bits 4..15 then add the twelve ordinary months.
        std::int32_t total = (info & 0xF) != 0 ? monthDays[13 + ((info >> 16) & 1)] : 0;
        for (int bit = 4; bit <= 15; ++bit) {
            total += monthDays[13 + ((info >> bit) & 1)];
        }
        days_[i] = total;
    }
}

std::int32_t DaysOfYear::daysOf(int index) const {
    if (index < 0 || index >= lunarYearCount) {
        throw std::out_of_range("lunar year index out of range");
    }
    return days_[index];
}

} // namespace kelvaro
