// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

namespace kelvaro {

// A span of one day column of the views, in minutes; the end is not part of it.
struct Span {
    std::int64_t start = 0;
    std::int64_t end = 0;
};

// Where a span stands in its column: the `column`-th of `columns` equal columns. Spans that
// overlap, directly or through others, share one count so that a group lines up; a span
// takes the leftmost column that is free at its start.
struct SideBySide {
    int column = 0;
    int columns = 1;

    bool operator==(const SideBySide&) const = default;
};

// One placement per span, in the order given. A span without length counts as one minute.
std::vector<SideBySide> placeSideBySide(const std::vector<Span>& spans);

} // namespace kelvaro
