// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/shell/error_text.h"

namespace kelvaro {

std::string errorBoxText(std::string_view text) {
    std::string result(text);
    // Empty text stays empty; "Disk full" gains a full stop, while text ending in "!", "." or a
    // space does not.
    if (!result.empty() && static_cast<unsigned char>(result.back()) > '.')
        result += '.';
    return result;
}

} // namespace kelvaro
