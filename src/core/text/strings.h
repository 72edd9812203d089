// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace kelvaro {

// Removes every character of code 32 or below at both ends.
std::string_view trimView(std::string_view text);
inline std::string trim(std::string_view text) {
    return std::string(trimView(text));
}

} // namespace kelvaro
