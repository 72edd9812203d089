// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/text/code_page.h"

#include <string_view>

namespace kelvaro {

// Refuses text, as it is entered, that the code page of the text files cannot hold: one such
// row would otherwise make every later save of its file fail. Held means a round trip: the
// text's bytes in the code page read back as the same text. Throws Error naming the first
// character that does not come back (its code point and the character itself).
void checkEncodable(std::string_view text, const CodePage& codePage);

} // namespace kelvaro
