#include "core/error.h"
#include "core/text/encodable.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using ::testing::HasSubstr;

struct EncodableCase {
    const char* name;
    const char* codePage;
    const char* text;
    const char* refused; // the character named in the message, or nullptr when accepted
    const char* codePoint;
};

class CheckEncodable : public ::testing::TestWithParam<EncodableCase> {};

TEST_P(CheckEncodable, RefusesOnlyTextTheCodePageCannotHoldAndNamesTheFirstCharacter) {
    const EncodableCase& c = GetParam();
    const CodePage codePage(c.codePage);
    if (c.refused == nullptr) {
        EXPECT_NO_THROW(checkEncodable(c.text, codePage));
        return;
    }
    try {
        checkEncodable(c.text, codePage);
        FAIL() << "accepted";
    } catch (const Error& e) {
        EXPECT_THAT(e.what(), HasSubstr(std::string("\"") + c.refused + "\""));
        EXPECT_THAT(e.what(), HasSubstr(c.codePoint));
        EXPECT_THAT(e.what(), HasSubstr(c.codePage));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CheckEncodable,
    ::testing::Values(
        EncodableCase{"EmojiInGbk", "GBK", "Party \xF0\x9F\x8E\x89", "\xF0\x9F\x8E\x89",
                      "U+1F389"},
        EncodableCase{"ChineseInGbk", "GBK", "\xE4\xB8\xAD\xE7\xA7\x8B", nullptr, nullptr},
        EncodableCase{"ChineseInWindows1252", "windows-1252", "caf\xC3\xA9 \xE4\xB8\xAD",
                      "\xE4\xB8\xAD", "U+4E2D"},
        EncodableCase{"FirstOfTwoIsNamed", "GBK", "a \xE2\x82\xAC\xF0\x9F\x8E\x82 b",
                      "\xF0\x9F\x8E\x82", "U+1F382"},
        EncodableCase{"AnythingInUtf8", "UTF-8", "Mum \xF0\x9F\x8E\x82", nullptr, nullptr},
        EncodableCase{"EmptyText", "GBK", "", nullptr, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kelvaro
