// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/text/encodable.h"

#include "core/base/error.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unicode/utf8.h>

namespace kelvaro {

namespace {

// Whether the text comes back unchanged from its bytes in the code page: a converter may
// also write a character as the bytes of another one (a fallback), which no refusal reports
// but which changes the text at the first save and load.
bool roundTrips(std::string_view text, const CodePage& codePage) {
    try {
        return codePage.decode(codePage.encode(text)) == text;
    } catch (const Error&) {
        return false;
    }
}

} // namespace

void checkEncodable(std::string_view text, const CodePage& codePage) {
    if (roundTrips(text, codePage))
        return;
    // Find the character to name; the code pages of the data files carry no state from one
    // character to the next, so one of them fails by itself.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    for (std::int32_t at = 0; at < length;) {
        const std::int32_t start = at;
        UChar32 code = 0;
        U8_NEXT(bytes, at, length, code);
        const std::string_view character =
            text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(at - start));
        if (!roundTrips(character, codePage)) {
            char codePoint[16];
            std::snprintf(codePoint, sizeof codePoint, "U+%04X", static_cast<unsigned>(code));
            throw Error("The character \"" + std::string(character) + "\" (" + codePoint +
                        ") cannot be stored in the code page " + codePage.name() +
                        " of the data files. Change the text and try again");
        }
    }
    throw Error("The text cannot be stored in the code page " + codePage.name() +
                " of the data files. Change the text and try again");
}

} // namespace kelvaro
