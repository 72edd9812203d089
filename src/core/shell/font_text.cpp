// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/shell/font_text.h"

#include "core/base/error.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <limits>

namespace kelvaro {

namespace {

struct NamedColor {
    std::string_view name;
    Color value;
};

// sys(5) is 0xFF000005, which isSystemColor recognises.
constexpr Color sys(Color index) {
    return systemColorFlag | index;
}

// Both conversions search front to back: colorToText writes the first name whose value matches,
// and textToColor takes the first name that matches in any letter case.
constexpr std::array<NamedColor, 52> namedColors{{
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clScrollBar", sys(0)},
    {"clBackground", sys(1)},
    {"clActiveCaption", sys(2)},
    {"clInactiveCaption", sys(3)},
    {"clMenu", sys(4)},
    {"clWindow", sys(5)},
    {"clWindowFrame", sys(6)},
    {"clMenuText", sys(7)},
    {"clWindowText", sys(8)},
    {"clCaptionText", sys(9)},
    {"clActiveBorder", sys(10)},
    {"clInactiveBorder", sys(11)},
    {"clAppWorkSpace", sys(12)},
    {"clHighlight", sys(13)},
    {"clHighlightText", sys(14)},
    {"clBtnFace", sys(15)},
    {"clBtnShadow", sys(16)},
    {"clGrayText", sys(17)},
    {"clBtnText", sys(18)},
    {"clInactiveCaptionText", sys(19)},
    {"clBtnHighlight", sys(20)},
    {"cl3DDkShadow", sys(21)},
    {"cl3DLight", sys(22)},
    {"clInfoText", sys(23)},
    {"clInfoBk", sys(24)},
    {"clHotLight", sys(26)},
    {"clGradientActiveCaption", sys(27)},
    {"clGradientInactiveCaption", sys(28)},
    {"clMenuHighlight", sys(29)},
    {"clMenuBar", sys(30)},
    {"clNone", 0x1FFFFFFF},
    {"clDefault", 0x20000000},
}};

// Only ASCII letters are folded, so "CLRED" matches "clRed"; texts of different lengths never
// match.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// Characters `from` to `to` of `text`, counted from 1; an inverted range is empty.
std::string_view charRange(std::string_view text, long from, long to) {
    // Ends outside the text are clipped, and an end computed from a missing comma (0 minus 1 or 2)
    // is below 1, so the range is empty.
    from = std::max(from, 1L);
    to = std::min(to, static_cast<long>(text.size()));
    if (to < from)
        return {};
    return text.substr(static_cast<size_t>(from - 1), static_cast<size_t>(to - from + 1));
}

// Position of the first comma, counted from 1; 0 when there is none.
long firstComma(std::string_view text) {
    auto at = text.find(',');
    return at == std::string_view::npos ? 0 : static_cast<long>(at) + 1;
}

// Drops the first `position` characters, the comma included; 0 (no comma) drops nothing, and a
// position past the end leaves nothing.
std::string_view removeThrough(std::string_view text, long position) {
    return text.substr(static_cast<size_t>(std::min<long>(position, text.size())));
}

} // namespace

// The sign comes before the base prefix, so "-$10" gives -16, while "$-10" fails because
// from_chars on an unsigned value takes no sign.
bool parseSettingInteger(std::string_view text, std::int64_t& value) {
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (!text.empty() && text.front() == '$') {
        base = 16;
        text.remove_prefix(1);
    } else if (text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty())
        return false;
    std::uint64_t magnitude = 0;
    // The whole rest must be digits of the base, so "12px" and "0x0x1" fail.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (error != std::errc{} || end != text.data() + text.size())
        return false;
    // Hexadecimal covers the whole 32-bit pattern ($FF000000); decimal is a signed 32-bit value.
    const std::uint64_t limit =
        base == 16 ? 0xFFFFFFFFull
                   : static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()) +
                         (negative ? 1 : 0);
    // Decimal allows -2147483648 to 2147483647; hexadecimal allows up to 4294967295 on either
    // sign, so "-$FFFFFFFF" gives -4294967295.
    if (magnitude > limit)
        return false;
    value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    return true;
}

// 0x0000FF is written "clRed"; 0x123456 has no name and becomes "$00123456", which textToColor
// reads back unchanged.
std::string colorToText(Color color) {
    for (const auto& named : namedColors)
        if (named.value == color)
            return std::string(named.name);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "$%08X", static_cast<unsigned>(color));
    return buffer;
}

// Names are tried before numbers, and a number keeps only its low 32 bits, so "-1" gives
// 0xFFFFFFFF; decimal 4278190085 is refused, so a system colour needs hex.
Color textToColor(std::string_view text) {
    for (const auto& named : namedColors)
        if (equalsIgnoringCase(named.name, text))
            return named.value;
    std::int64_t value = 0;
    if (!parseSettingInteger(text, value))
        throw Error("'" + std::string(text) + "' is not a valid integer value");
    return static_cast<Color>(static_cast<std::uint32_t>(value));
}

// Styles follow a fixed order and are joined by "|", giving "[]" when none is set.
std::string fontToText(const EssayFont& font) {
    std::string styles;
    auto addStyle = [&styles](bool set, const char* word) {
        if (!set)
            return;
        if (!styles.empty())
            styles += '|';
        styles += word;
    };
    addStyle(font.bold, "Bold");
    addStyle(font.italic, "Italic");
    addStyle(font.underline, "Underline");
    addStyle(font.strikeout, "Strikeout");
    return "\"" + font.face + "\", " + std::to_string(font.pointSize) + ", [" + styles + "], [" +
           colorToText(font.color) + "]";
}

// Fields are cut by position, counted from 1. In "\"Arial\", 12, [Bold|Italic], [clRed]" the first
// comma is at 8, so characters 2 to 6 give Arial without its quotes.
void textToFont(std::string_view text, EssayFont& font) {
    long c = firstComma(text);
    // An empty face keeps the current one; with no comma at all the text stays whole, and the
    // empty size below ends the reading.
    if (auto face = charRange(text, 2, c - 2); !face.empty())
        font.face = std::string(face);
    text = removeThrough(text, c);

    c = firstComma(text);
    std::int64_t size = 0;
    // On " 12, [Bold|Italic], [clRed]" the comma is at 4, so characters 2 to 3 give "12"; the size
    // is stored unclamped.
    auto sizeText = charRange(text, 2, c - 1);
    if (sizeText.empty() || !parseSettingInteger(sizeText, size))
        return;
    font.pointSize = static_cast<int>(size);
    text = removeThrough(text, c);

    c = firstComma(text);
    // The leading "|" lets each style be found as "|Bold" and so on; "[Bold|Italic]" gives
    // "|Bold|Italic", and "[]" gives "|" alone.
    const std::string words = "|" + std::string(charRange(text, 3, c - 2));
    text = removeThrough(text, c);

    try {
        // Characters 3 to one before the end drop the space and the brackets, so " [clRed]" gives
        // "clRed".
        font.color = textToColor(charRange(text, 3, static_cast<long>(text.size()) - 1));
    } catch (const Error&) {
        // A colour that does not convert leaves the face and size applied, and the colour and
        // styles unchanged.
        return;
    }

    // A style absent from the list is cleared.
    font.bold = words.find("|Bold") != std::string::npos;
    font.italic = words.find("|Italic") != std::string::npos;
    font.underline = words.find("|Underline") != std::string::npos;
    font.strikeout = words.find("|Strikeout") != std::string::npos;
}

} // namespace kelvaro
