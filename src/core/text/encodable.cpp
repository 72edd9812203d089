#include "core/text/encodable.h"

#include "core/error.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unicode/utf8.h>

namespace kelvaro {

void checkEncodable(std::string_view text, const CodePage& codePage) {
    try {
        codePage.encode(text);
        return;
    } catch (const Error&) {
        // Find the character to name; the whole text failed, so one of them must.
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    for (std::int32_t at = 0; at < length;) {
        const std::int32_t start = at;
        UChar32 code = 0;
        U8_NEXT(bytes, at, length, code);
        const std::string_view character =
            text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(at - start));
        try {
            codePage.encode(character);
        } catch (const Error&) {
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
