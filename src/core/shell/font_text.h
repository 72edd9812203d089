// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kelvaro {

// Colours are 0x00BBGGRR; a system colour is 0xFF000000 plus its index.
using Color = std::uint32_t;

constexpr Color colorWhite = 0x00FFFFFF;
constexpr Color colorLime = 0x0000FF00;
constexpr Color systemColorFlag = 0xFF000000;

inline bool isSystemColor(Color color) {
    return (color & systemColorFlag) == systemColorFlag;
}

// The essay font as the settings keep it.
struct EssayFont {
    std::string face = "Sans";
    int pointSize = 11;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    Color color = colorWhite;

    bool operator==(const EssayFont&) const = default;
};

// The point sizes the essay font may have. A hand-edited size of 1000 would make a window
// larger than any screen and hundreds of megabytes of pixels; no size at all (0 or less)
// is left alone: it means the family's default.
constexpr int minEssayPointSize = 6;
constexpr int maxEssayPointSize = 96;
inline int clampEssayPointSize(int size) {
    if (size <= 0)
        return size;
    return size < minEssayPointSize ? minEssayPointSize
                                    : (size > maxEssayPointSize ? maxEssayPointSize : size);
}

// Colour text: the colour's name where it has one, else "$" and eight upper-case hex digits.
std::string colorToText(Color color);
// A name in any letter case, or an integer (decimal or "$" hexadecimal). Anything else
// throws Error("'<text>' is not a valid integer value").
Color textToColor(std::string_view text);

// "\"Arial\", 12, [Bold|Italic], [clRed]"
std::string fontToText(const EssayFont& font);
// Applies each field as soon as it is read; a field that does not convert ends the reading
// silently, and the fields already applied stay.
void textToFont(std::string_view text, EssayFont& font);

// An integer in the settings' syntax: optional sign, decimal digits, or "$" and hex digits.
// Returns false when the text is not such an integer or does not fit in 32 bits.
bool parseSettingInteger(std::string_view text, std::int64_t& value);

} // namespace kelvaro
