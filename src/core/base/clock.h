// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>

namespace kelvaro {

// A moment in the user's local time. The core never reads the clock itself: callers pass
// the moment in, so every time-dependent rule can be tested at any date.
struct LocalDateTime {
    int year = 1900;
    int month = 1; // 1..12
    int day = 1;   // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;

    bool operator==(const LocalDateTime&) const = default;
    // Plain int rather than std::strong_ordering: <compare> in a header breaks Qt's moc for
    // every UI file that includes it first.
    int operator<=>(const LocalDateTime& other) const {
        const int mine[] = {year, month, day, hour, minute, second};
        const int theirs[] = {other.year, other.month,  other.day,
                              other.hour, other.minute, other.second};
        for (int i = 0; i < 6; ++i)
            if (mine[i] != theirs[i])
                return mine[i] < theirs[i] ? -1 : 1;
        return 0;
    }

    std::chrono::year_month_day date() const {
        return std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} /
               std::chrono::day{static_cast<unsigned>(day)};
    }
    // ISO weekday: 1 = Monday ... 7 = Sunday.
    unsigned isoWeekday() const {
        return std::chrono::weekday{std::chrono::sys_days{date()}}.iso_encoding();
    }
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalDateTime now() const = 0;
};

} // namespace kelvaro
