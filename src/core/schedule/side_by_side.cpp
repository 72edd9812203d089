// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/schedule/side_by_side.h"

#include <algorithm>
#include <cstddef>
#include <numeric>

namespace kelvaro {

// Sorts the indices by start, putting longer spans first among equal starts, and sweeps through
// them. Each span takes the first column already free at its start, or opens a new one. A span
// starting at or after the group's end closes the group and gives all its members the group's
// column count. For example, [0,60), [30,90) and [60,120) take columns 0, 1 and 0, and all get 2
// columns.
std::vector<SideBySide> placeSideBySide(const std::vector<Span>& spans) {
    std::vector<SideBySide> placed(spans.size());
    // A span with end ≤ start counts as one minute long.
    auto endOf = [&](std::size_t i) { return std::max(spans[i].end, spans[i].start + 1); };

    // Longer spans first among equal starts, so the long one keeps the left column.
    std::vector<std::size_t> order(spans.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (spans[a].start != spans[b].start)
            return spans[a].start < spans[b].start;
        return endOf(a) > endOf(b);
    });

    std::vector<std::int64_t> columnEnds; // when each column of the group is free again
    std::vector<std::size_t> group;
    std::int64_t groupEnd = 0;
    auto closeGroup = [&] {
        for (std::size_t i : group)
            placed[i].columns = static_cast<int>(columnEnds.size());
        group.clear();
        columnEnds.clear();
    };
    for (std::size_t i : order) {
        if (!group.empty() && spans[i].start >= groupEnd)
            closeGroup();
        auto free = std::find_if(columnEnds.begin(), columnEnds.end(),
                                 [&](std::int64_t end) { return end <= spans[i].start; });
        if (free == columnEnds.end()) {
            columnEnds.push_back(endOf(i));
            placed[i].column = static_cast<int>(columnEnds.size()) - 1;
        } else {
            *free = endOf(i);
            placed[i].column = static_cast<int>(free - columnEnds.begin());
        }
        // The group's end is the latest end of its members, so spans that overlap only through
        // others stay in one group.
        groupEnd = group.empty() ? endOf(i) : std::max(groupEnd, endOf(i));
        group.push_back(i);
    }
    closeGroup();
    return placed;
}

} // namespace kelvaro
