// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/lists/text_preview.h"

namespace kelvaro {

namespace {

// A byte begins a character unless it is a UTF-8 continuation byte, whose top two bits are 10.
bool startsCharacter(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

// The byte length of the first maxCharacters characters (all of the text when shorter).
std::size_t prefixBytes(std::string_view utf8, int maxCharacters) {
    // Only lead bytes are counted, and the offset of the character after the first maxCharacters
    // is returned. For "aéb" (bytes a, C3, A9, b) with 2, the cut falls at offset 3, before b.
    int characters = 0;
    for (std::size_t at = 0; at < utf8.size(); ++at)
        if (startsCharacter(utf8[at]) && characters++ == maxCharacters)
            return at;
    return utf8.size();
}

} // namespace

bool hasMoreCharactersThan(std::string_view utf8, int maxCharacters) {
    return prefixBytes(utf8, maxCharacters) < utf8.size();
}

QString textPreview(std::string_view utf8, int maxCharacters) {
    // The cut lies on a character boundary, so the conversion never sees half a character.
    const std::size_t cut = prefixBytes(utf8, maxCharacters);
    QString preview = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(cut));
    for (QChar& c : preview)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    // The ellipsis is added only when bytes were cut; "\r\n" above became two spaces.
    if (cut < utf8.size())
        preview += QChar(0x2026);
    return preview;
}

} // namespace kelvaro
