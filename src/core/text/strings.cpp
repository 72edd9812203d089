// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/text/strings.h"

namespace kelvaro {

// Casting to unsigned char keeps bytes of 0x80 and above, so UTF-8 characters at either end are
// never cut.
std::string_view trimView(std::string_view text) {
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

} // namespace kelvaro
