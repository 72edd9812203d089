// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace kelvaro {

// The text of the error box: a full stop is appended when the last character's code is
// above that of ".".
std::string errorBoxText(std::string_view text);

} // namespace kelvaro
