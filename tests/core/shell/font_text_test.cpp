// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/error.h"
#include "core/shell/font_text.h"

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

// Pairs a colour value with the exact text colorToText must write for it; name only labels the
// generated test.
struct ColorCase {
    const char* name;
    Color value;
    const char* text;
};

class ColorTextTest : public testing::TestWithParam<ColorCase> {};

// Checks both directions for each row, so every case asserts that the written text reads back to
// the same value: 0x123456 has no name, is written as "$00123456" and read back as 0x123456.
TEST_P(ColorTextTest, WritesAndReadsBack) {
    const auto& c = GetParam();
    EXPECT_EQ(colorToText(c.value), c.text);
    EXPECT_EQ(textToColor(c.text), c.value);
}

// Named colours are written by name, and a value with no name falls back to "$" and eight
// uppercase hex digits. Red sits in the lowest byte and blue in the third. Values with 0xFF in the
// top byte are system colours: index 5 and 0x1A have names, 0x19 has none and so is written in
// hex.
INSTANTIATE_TEST_SUITE_P(Colors, ColorTextTest,
                         testing::Values(ColorCase{"Red", 0x0000FF, "clRed"},
                                         ColorCase{"Lime", 0x00FF00, "clLime"},
                                         ColorCase{"Blue", 0xFF0000, "clBlue"},
                                         ColorCase{"MoneyGreen", 0xC0DCC0, "clMoneyGreen"},
                                         ColorCase{"Cream", 0xF0FBFF, "clCream"},
                                         ColorCase{"Unnamed", 0x123456, "$00123456"},
                                         ColorCase{"SystemWindow", 0xFF000005, "clWindow"},
                                         ColorCase{"SystemHotLight", 0xFF00001A, "clHotLight"},
                                         ColorCase{"UnnamedSystemIndex", 0xFF000019, "$FF000019"},
                                         ColorCase{"None", 0x1FFFFFFF, "clNone"},
                                         ColorCase{"Default", 0x20000000, "clDefault"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Names match in any case, and plain decimal, "$" hex and negative decimal all read as integers;
// "-16777211" is taken as its 32-bit pattern 0xFF000005, the same value as clWindow.
TEST(ColorText, ReadsNamesInAnyCaseAndIntegers) {
    EXPECT_EQ(textToColor("CLRED"), 0x0000FFu);
    EXPECT_EQ(textToColor("clmoneygreen"), 0xC0DCC0u);
    EXPECT_EQ(textToColor("255"), 0xFFu);
    EXPECT_EQ(textToColor("$ff00"), 0xFF00u);
    EXPECT_EQ(textToColor("-16777211"), 0xFF000005u);
}

// Each rejected text raises Error with one message shape, quoting the input as given; "$1FFFFFFFF"
// has nine hex digits, more than 32 bits hold, and "red" lacks the "cl" that every accepted name
// has.
TEST(ColorText, RejectsTextThatIsNeitherNameNorInteger) {
    for (const char* bad : {"", "clReddish", "12ab", "$", "$1FFFFFFFF", "red"}) {
        try {
            textToColor(bad);
            ADD_FAILURE() << "accepted " << bad;
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()),
                      std::string("'") + bad + "' is not a valid integer value");
        }
    }
}

// Styles are written in the fixed order Bold, Italic, Underline, Strikeout, joined by "|", with an
// empty bracket pair when none is set; a default EssayFont is Sans 11 in white.
TEST(FontText, WritesEveryStyleInOrder) {
    EssayFont font{"Arial", 12, true, true, false, false, 0x0000FF};
    EXPECT_EQ(fontToText(font), "\"Arial\", 12, [Bold|Italic], [clRed]");
    font = {"Mono", 9, true, true, true, true, 0x123456};
    EXPECT_EQ(fontToText(font), "\"Mono\", 9, [Bold|Italic|Underline|Strikeout], [$00123456]");
    EXPECT_EQ(fontToText(EssayFont{}), "\"Sans\", 11, [], [clWhite]");
}

// Each read starts from a font that differs in every field, so any field textToFont skipped would
// show as a mismatch.
TEST(FontText, ReadingBackRestoresEveryField) {
    const EssayFont fonts[] = {
        {"Arial", 12, true, true, false, false, 0x0000FF},
        {"DejaVu Sans Mono", 30, false, false, true, true, 0x00ABCDEF},
        {"Sans", 11, false, false, false, false, colorWhite},
    };
    for (const auto& original : fonts) {
        EssayFont read{
            "Other", 1, !original.bold, !original.italic, !original.underline, !original.strikeout,
            0};
        // textToFont writes into the font it is given rather than returning a new one, which is
        // why the start values matter.
        textToFont(fontToText(original), read);
        EXPECT_EQ(read, original) << fontToText(original);
    }
}

// expected is the whole font after the text is read over the fixed start font in the test below.
struct FontReadCase {
    const char* name;
    const char* text;
    EssayFont expected; // read over {"Start", 8, bold, no others, 0x111111}
};

class TextToFontTest : public testing::TestWithParam<FontReadCase> {};

// Reading stops at the first field that fails, keeps every field set before it, and leaves the
// later ones at their start values.
TEST_P(TextToFontTest, AppliesFieldsUntilOneFails) {
    EssayFont font{"Start", 8, true, false, false, false, 0x111111};
    textToFont(GetParam().text, font);
    EXPECT_EQ(font, GetParam().expected);
}

// An empty face keeps the old face, but later fields are still read. A style list that is read
// replaces all four flags: in EmptyFaceKeepsFace bold goes from true to false. The styles are
// applied only once the colour has been read, so a bad colour leaves them too. An unknown style
// word such as "bold" is ignored without stopping the read.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextToFontTest,
    testing::Values(
        // The face stops at the first comma and the size field then is not a number.
        FontReadCase{"CommaInFace",
                     "\"Ar,ial\", 12, [Italic], [clRed]",
                     {"A", 8, true, false, false, false, 0x111111}},
        FontReadCase{"CommaRightAfterQuote",
                     "\",x\", 12, [Italic], [clRed]",
                     {"Start", 8, true, false, false, false, 0x111111}},
        FontReadCase{"EmptyFaceKeepsFace",
                     "\"\", 14, [Underline], [clBlue]",
                     {"Start", 14, false, false, true, false, 0xFF0000}},
        FontReadCase{"BadSizeStopsAfterFace",
                     "\"Serif\", big, [Bold], [clRed]",
                     {"Serif", 8, true, false, false, false, 0x111111}},
        FontReadCase{"EmptySizeStopsAfterFace",
                     "\"Serif\", , [Bold], [clRed]",
                     {"Serif", 8, true, false, false, false, 0x111111}},
        // A bad colour skips the styles as well.
        FontReadCase{"BadColorKeepsStyles",
                     "\"Serif\", 20, [Italic], [clPink]",
                     {"Serif", 20, true, false, false, false, 0x111111}},
        FontReadCase{"StylesAreCaseSensitive",
                     "\"Serif\", 20, [bold|Italic], [$00000001]",
                     {"Serif", 20, false, true, false, false, 0x000001}},
        FontReadCase{"NoStyles",
                     "\"Serif\", 20, [], [clWhite]",
                     {"Serif", 20, false, false, false, false, colorWhite}},
        FontReadCase{"Empty", "", {"Start", 8, true, false, false, false, 0x111111}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kelvaro
