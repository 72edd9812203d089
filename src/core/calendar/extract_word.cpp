// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/calendar/extract_word.h"

namespace kelvaro {

std::string extractWord(std::string_view text, int n, bool toEnd, std::string_view delimiters) {
    if (n < 1) {
        return {};
    }
    std::size_t start = 0;
    for (int word = 1;; ++word) {
        // Each pass skips the delimiters after the previous word; for "  ab,,cd" with delimiters "
        // ," and n = 2, the second pass starts at index 6 and finds no end.
        start = text.find_first_not_of(delimiters, start);
        if (start == std::string_view::npos) {
            return {};
        }
        std::size_t end = text.find_first_of(delimiters, start);
        // The last word has no delimiter after it, so it runs to the end of the text.
        if (end == std::string_view::npos) {
            end = text.size();
        }
        if (word == n) {
            return std::string(toEnd ? text.substr(start) : text.substr(start, end - start));
        }
        start = end;
    }
}

} // namespace kelvaro
