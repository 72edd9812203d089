// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/schedule/appointment.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace kelvaro {

class AppointmentStore;

// The occurrences of a store's appointments over ranges of time, each range expanded once
// and kept while the store is unchanged (its generation): the week view and the month
// calendars beside it ask for the same ranges at every turn, and a large store takes a
// noticeable moment to expand. The last few ranges are kept, and a range within a kept one
// is taken from it; a day is expanded with its week. The days with occurrences are found
// without making the occurrences. Series that ended before a range, by
// their UNTIL or COUNT (worked out once per change of the store), or that start after it,
// are not expanded for it.
class OccurrenceCache final {
public:
    explicit OccurrenceCache(const AppointmentStore& store);

    // What occurrencesBetween gives for the store's appointments. The reference holds until
    // the next call.
    const std::vector<Occurrence>& between(const LocalDateTime& from, const LocalDateTime& to);
    // What daysWithOccurrencesBetween gives: the midnights of the days from `from`'s day up
    // to `to`'s day (not included) on which any occurrence lies. The reference holds until
    // the next call.
    const std::vector<LocalDateTime>& daysBetween(const LocalDateTime& from,
                                                  const LocalDateTime& to);

    // How many times a series' rule was expanded for a range since the cache was made.
    std::size_t seriesExpanded() const { return seriesExpanded_; }

private:
    // Where an appointment's occurrences can lie on the user's clock, with a day's margin
    // for the zones: none starts before `earliest`, none runs past `latest` (nothing: the
    // series never ends).
    struct Span {
        LocalDateTime earliest;
        std::optional<LocalDateTime> latest;
    };

    template <typename Value> struct Kept {
        LocalDateTime from;
        LocalDateTime to;
        Value value;
    };

    void forgetIfChanged();
    const Span& spanOf(std::size_t index);
    // Whether the appointment may have occurrences in the range; counts the series that may.
    bool mayOverlap(std::size_t index, const LocalDateTime& from, const LocalDateTime& to);
    std::vector<Occurrence> expand(const LocalDateTime& from, const LocalDateTime& to);
    const std::vector<Occurrence>& keep(const LocalDateTime& from, const LocalDateTime& to,
                                        std::vector<Occurrence> occurrences);

    static constexpr std::size_t rangesKept = 6;

    const AppointmentStore& store_;
    // What the kept ranges were computed from.
    std::uint64_t generation_ = 0;
    const Appointment* data_ = nullptr;
    std::size_t size_ = 0;

    std::vector<std::optional<Span>> spans_; // by the appointment's position in the store
    std::deque<Kept<std::vector<Occurrence>>> occurrences_;
    std::deque<Kept<std::vector<LocalDateTime>>> days_;
    std::size_t seriesExpanded_ = 0;
};

} // namespace kelvaro
