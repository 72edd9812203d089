#pragma once

#include "core/text/code_page.h"

#include <string_view>

namespace kelvaro {

// Refuses text, as it is entered, that the code page of the text files cannot hold: one such
// row would otherwise make every later save of its file fail. Throws Error naming the first
// character that has no mapping (its code point and the character itself).
void checkEncodable(std::string_view text, const CodePage& codePage);

} // namespace kelvaro
