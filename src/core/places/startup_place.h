// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvaro {

// The entry of the place selector chosen at start-up: the entry equal to the stored name
// ignoring letter case when the stored name is not empty, otherwise (or when no entry
// matches) the first entry; none when there are no entries.
std::optional<std::size_t> startupPlaceIndex(const std::vector<std::string>& entries,
                                             std::string_view stored);

} // namespace kelvaro
