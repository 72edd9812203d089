// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/places/startup_place.h"

#include "core/places/name_fold.h"

namespace kelvaro {

std::optional<std::size_t> startupPlaceIndex(const std::vector<std::string>& entries,
                                             std::string_view stored) {
    if (entries.empty())
        return std::nullopt;
    // The comparison ignores letter case and the first match wins: stored "home" with entries
    // {"Work", "HOME"} gives 1.
    if (!stored.empty()) {
        const std::string folded = foldCase(stored);
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (foldCase(entries[i]) == folded)
                return i;
    }
    // Reached for an empty stored name or no match.
    return 0;
}

} // namespace kelvaro
