#include "core/text/encodable.h"

#include "core/error.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace kelvaro {

namespace {

// The length of the UTF-8 sequence that starts with `lead` (1 for a stray byte, so the scan
// always moves on).
std::size_t sequenceLength(unsigned char lead) {
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

std::string codePointText(std::string_view character) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(character.data());
    char32_t code = 0;
    switch (character.size()) {
    case 1:
        code = bytes[0];
        break;
    case 2:
        code = ((bytes[0] & 0x1Fu) << 6) | (bytes[1] & 0x3Fu);
        break;
    case 3:
        code = ((bytes[0] & 0x0Fu) << 12) | ((bytes[1] & 0x3Fu) << 6) | (bytes[2] & 0x3Fu);
        break;
    default:
        code = ((bytes[0] & 0x07u) << 18) | ((bytes[1] & 0x3Fu) << 12) |
               ((bytes[2] & 0x3Fu) << 6) | (bytes[3] & 0x3Fu);
        break;
    }
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(code));
    return buffer;
}

} // namespace

void checkEncodable(std::string_view text, const CodePage& codePage) {
    try {
        codePage.encode(text);
        return;
    } catch (const Error&) {
        // Find the character to name; the whole text failed, so one of them must.
    }
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length =
            std::min(sequenceLength(static_cast<unsigned char>(text[at])), text.size() - at);
        const std::string_view character = text.substr(at, length);
        try {
            codePage.encode(character);
        } catch (const Error&) {
            throw Error("The character \"" + std::string(character) + "\" (" +
                        codePointText(character) + ") cannot be stored in the code page " +
                        codePage.name() + " of the data files. Change the text and try again");
        }
        at += length;
    }
    throw Error("The text cannot be stored in the code page " + codePage.name() +
                " of the data files. Change the text and try again");
}

} // namespace kelvaro
