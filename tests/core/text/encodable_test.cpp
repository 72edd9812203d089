// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/error.h"
#include "core/text/encodable.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using ::testing::HasSubstr;

// One case for both tests below: the code page, the text, and, for refused text, the character and
// its U+ form that the message must carry.
struct EncodableCase {
    const char* name;
    const char* codePage;
    const char* text;
    const char* refused; // the character named in the message, or nullptr when accepted
    const char* codePoint;
};

class CheckEncodable : public ::testing::TestWithParam<EncodableCase> {};

// Accepted text must pass the check silently. Refused text must throw a message that quotes the
// refused character and names both its code point and the code page.
TEST_P(CheckEncodable, RefusesOnlyTextTheCodePageCannotHoldAndNamesTheFirstCharacter) {
    const EncodableCase& c = GetParam();
    const CodePage codePage(c.codePage);
    if (c.refused == nullptr) {
        EXPECT_NO_THROW(checkEncodable(c.text, codePage));
        return;
    }
    try {
        checkEncodable(c.text, codePage);
        // FAIL() records the failure and returns from the test; it does not throw, so the catch
        // below never swallows it.
        FAIL() << "accepted";
    } catch (const Error& e) {
        EXPECT_THAT(e.what(), HasSubstr(std::string("\"") + c.refused + "\""));
        EXPECT_THAT(e.what(), HasSubstr(c.codePoint));
        EXPECT_THAT(e.what(), HasSubstr(c.codePage));
    }
}

// The cases cover empty text and UTF-8, which holds anything. A soft hyphen is refused under GBK
// but accepted under windows-1252, while a zero-width space is refused under both: the check
// follows each code page's mapping, not Unicode's default-ignorable class.
INSTANTIATE_TEST_SUITE_P(
    Texts, CheckEncodable,
    ::testing::Values(
        EncodableCase{"EmojiInGbk", "GBK", "Party \xF0\x9F\x8E\x89", "\xF0\x9F\x8E\x89", "U+1F389"},
        EncodableCase{"ChineseInGbk", "GBK", "\xE4\xB8\xAD\xE7\xA7\x8B", nullptr, nullptr},
        EncodableCase{"ChineseInWindows1252", "windows-1252", "caf\xC3\xA9 \xE4\xB8\xAD",
                      "\xE4\xB8\xAD", "U+4E2D"},
        EncodableCase{"FirstOfTwoIsNamed", "GBK", "a \xE2\x82\xAC\xF0\x9F\x8E\x82 b",
                      "\xF0\x9F\x8E\x82", "U+1F382"},
        EncodableCase{"AnythingInUtf8", "UTF-8", "Mum \xF0\x9F\x8E\x82", nullptr, nullptr},
        EncodableCase{"EmptyText", "GBK", "", nullptr, nullptr},
        // Characters that Unicode calls default-ignorable and GBK has no bytes for: they must
        // be refused like any other, not vanish from the text at the save.
        EncodableCase{"SoftHyphenInGbk", "GBK", "co\xC2\xADop", "\xC2\xAD", "U+00AD"},
        EncodableCase{"GraphemeJoinerInGbk", "GBK", "a\xCD\x8F", "\xCD\x8F", "U+034F"},
        EncodableCase{"MongolianSelectorInGbk", "GBK", "\xE1\xA0\x8B", "\xE1\xA0\x8B", "U+180B"},
        EncodableCase{"ZeroWidthSpaceInGbk", "GBK", "\xE4\xB8\xAD\xE2\x80\x8B\xE6\x96\x87",
                      "\xE2\x80\x8B", "U+200B"},
        EncodableCase{"ZeroWidthJoinerInGbk", "GBK", "a\xE2\x80\x8D", "\xE2\x80\x8D", "U+200D"},
        EncodableCase{"RightToLeftMarkInGbk", "GBK", "\xE2\x80\x8F!", "\xE2\x80\x8F", "U+200F"},
        EncodableCase{"LeftToRightEmbeddingInGbk", "GBK", "\xE2\x80\xAAx", "\xE2\x80\xAA",
                      "U+202A"},
        EncodableCase{"RightToLeftOverrideInGbk", "GBK", "\xE2\x80\xAEx", "\xE2\x80\xAE", "U+202E"},
        EncodableCase{"WordJoinerInGbk", "GBK",
                      "a\xE2\x81\xA0"
                      "b",
                      "\xE2\x81\xA0", "U+2060"},
        EncodableCase{"DeprecatedFormatInGbk", "GBK", "\xE2\x81\xAF", "\xE2\x81\xAF", "U+206F"},
        EncodableCase{"HangulFillerInGbk", "GBK", "\xE3\x85\xA4", "\xE3\x85\xA4", "U+3164"},
        EncodableCase{"VariationSelectorInGbk", "GBK", "\xE4\xB8\xAD\xEF\xB8\x80", "\xEF\xB8\x80",
                      "U+FE00"},
        EncodableCase{"EmojiSelectorInGbk", "GBK", "\xE2\x98\x85\xEF\xB8\x8F", "\xEF\xB8\x8F",
                      "U+FE0F"},
        EncodableCase{"ZeroWidthNoBreakSpaceInGbk", "GBK", "\xEF\xBB\xBFx", "\xEF\xBB\xBF",
                      "U+FEFF"},
        EncodableCase{"UnassignedSpecialInGbk", "GBK", "\xEF\xBF\xB0", "\xEF\xBF\xB0", "U+FFF0"},
        EncodableCase{"TagCharacterInGbk", "GBK", "\xF3\xA0\x80\x81", "\xF3\xA0\x80\x81",
                      "U+E0001"},
        EncodableCase{"ZeroWidthSpaceInWindows1252", "windows-1252",
                      "a\xE2\x80\x8B"
                      "b",
                      "\xE2\x80\x8B", "U+200B"},
        EncodableCase{"SoftHyphenInWindows1252", "windows-1252", "co\xC2\xADop", nullptr, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// The save itself refuses what the check refuses, so text that reached the lists by another
// road than the editors (an older file, a document) can never be written without a character.
TEST_P(CheckEncodable, TheCodePageRefusesTheSameCharacterWhenWriting) {
    // Reuses the same cases against the code page itself. Accepted text must come back unchanged
    // through encode and then decode; refused text must make encode throw with the same code
    // point.
    const EncodableCase& c = GetParam();
    const CodePage codePage(c.codePage);
    if (c.refused == nullptr) {
        EXPECT_EQ(codePage.decode(codePage.encode(c.text)), c.text);
        return;
    }
    try {
        const std::string bytes = codePage.encode(c.text);
        // Shows the bytes produced, if encode wrongly succeeds.
        FAIL() << "written as " << ::testing::PrintToString(bytes);
    } catch (const Error& e) {
        EXPECT_THAT(e.what(), HasSubstr(c.codePoint));
    }
}

} // namespace
} // namespace kelvaro
