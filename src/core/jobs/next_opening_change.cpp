// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/jobs/next_opening_change.h"

#include "core/base/error.h"
#include "core/places/here_places.h"
#include "core/places/place_index.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace kelvaro {

namespace {

LocalDateTime atMinute(std::chrono::sys_days day, int minuteOfDay) {
    const std::chrono::year_month_day date{day};
    return LocalDateTime{static_cast<int>(date.year()),
                         static_cast<int>(static_cast<unsigned>(date.month())),
                         static_cast<int>(static_cast<unsigned>(date.day())),
                         minuteOfDay / 60,
                         minuteOfDay % 60,
                         0};
}

// Within one day a place is open over one closed range of minutes, or never; the state of a
// minute is decided by that day's entry alone.
// Minutes in 64 bits: an hour edited by hand into the millions must not overflow.
struct DayHours {
    std::int64_t opens = 0;
    std::int64_t closes = -1; // before opens: closed all day
    bool openAt(int minute) const { return opens <= minute && minute <= closes; }
};

DayHours hoursOn(const XmlPlace& place, unsigned isoWeekday) {
    const XmlOpen entry = place.open()[isoWeekday - 1];
    return DayHours{entry.opensAt(), entry.closesAt()};
}

} // namespace

std::optional<LocalDateTime> nextOpeningChange(const XmlTovinPlaces& root, std::string_view current,
                                               const LocalDateTime& now) {
    const PlaceIndex index(root);
    const std::chrono::sys_days today{now.date()};
    const int nowMinute = now.hour * 60 + now.minute;

    // A week of days repeats; one day more catches a change at the midnight that ends it.
    constexpr int daysAhead = 8;
    std::optional<LocalDateTime> next;
    for (const std::string& name : collectHerePlaces(index, current)) {
        const XmlPlace place = index.find(name);
        if (place.isNull())
            continue;
        std::vector<DayHours> days;
        try {
            for (int d = 0; d <= daysAhead; ++d) {
                const std::chrono::weekday weekday{today + std::chrono::days{d}};
                days.push_back(hoursOn(place, weekday.iso_encoding()));
            }
        } catch (const Error&) {
            continue;
        }
        // The first minute after now whose state differs from the minute before it.
        bool before = days[0].openAt(nowMinute);
        for (int d = 0; d <= daysAhead; ++d) {
            bool found = false;
            for (int minute = d == 0 ? nowMinute + 1 : 0; minute < 24 * 60; ++minute) {
                const bool open = days[static_cast<std::size_t>(d)].openAt(minute);
                if (open != before) {
                    const LocalDateTime change = atMinute(today + std::chrono::days{d}, minute);
                    if (!next || change < *next)
                        next = change;
                    found = true;
                    break;
                }
                before = open;
            }
            if (found)
                break;
        }
    }
    return next;
}

} // namespace kelvaro
