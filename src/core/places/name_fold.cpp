// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/places/name_fold.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace kelvaro {

std::string foldCase(std::string_view name) {
    std::string folded;
    folded.reserve(name.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(name.data());
    const auto length = static_cast<int32_t>(name.size());
    int32_t i = 0;
    while (i < length) {
        const int32_t start = i;
        UChar32 c = 0;
        // U8_NEXT moves i past one code point, or past a malformed sequence while setting c
        // negative.
        U8_NEXT(bytes, i, length, c);
        if (c < 0) {
            // Malformed bytes are copied as they are, so such names still compare byte for byte.
            folded.append(
                name.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
            continue;
        }
        if (c < 0x80) {
            // ASCII shortcut: only A to Z are lowered, which is what simple folding does for
            // ASCII.
            folded += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            continue;
        }
        // Simple folding maps one code point to one, such as U+00C9 É to U+00E9 é, so the
        // character count never changes.
        const UChar32 f = u_foldCase(c, U_FOLD_CASE_DEFAULT);
        uint8_t buffer[4];
        int32_t n = 0;
        // A code point needs at most four UTF-8 bytes, which is the size of the buffer.
        U8_APPEND_UNSAFE(buffer, n, f);
        folded.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
    }
    return folded;
}

bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
    return foldCase(a) == foldCase(b);
}

} // namespace kelvaro
