// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace kelvaro {

// The n-th word (from 1) of the text, a word being a maximal run of characters not in
// delimiters; runs of delimiters, leading ones included, only separate words. With toEnd
// the result runs from the start of that word to the end of the text. Fewer than n words
// give an empty text. Delimiters are single bytes (ASCII).
std::string extractWord(std::string_view text, int n, bool toEnd, std::string_view delimiters);

} // namespace kelvaro
