// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/error.h"
#include "core/calendar/diary_book.h"
#include "core/text/code_page.h"
#include "core/text/file_io.h"
#include "core/text/line_file.h"
#include "support/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unicode/utf8.h>

// Which reading of a file's bytes wins when they are text in the configured 8-bit code page
// and well-formed UTF-8 at the same time.

namespace kelvaro {
namespace {

using ::testing::ElementsAre;
using testing::fixture;
using ::testing::HasSubstr;
using testing::readBytes;
using testing::TempFolder;
using testing::writeBytes;
using Lines = std::vector<std::string>;

// Short GBK texts are often well-formed UTF-8 byte for byte: "学习" is D1 A7 CF B0, which
// UTF-8 reads as two Cyrillic and Greek letters. The program wrote them; they must load.
TEST(GbkTextThatIsAlsoUtf8, ATodoListOfShortLinesLoadsAndIsWrittenBackByteForByte) {
    const CodePage gbk("GBK");
    const auto path = fixture("text/gbk_reads_as_utf8.lst");
    ASSERT_TRUE(isWellFormedUtf8(readBytes(path)));
    const Lines lines = readLines(path, gbk);
    EXPECT_THAT(lines, ElementsAre("学习", "预习", "取票", "取钱", "洗", "去", "写", "学习 睡 写"));

    TempFolder folder;
    writeLines(folder / "todo.lst", lines, gbk);
    EXPECT_EQ(readBytes(folder / "todo.lst"), readBytes(path));
}

struct LoadsCase {
    const char* name;
    const char* codePage;
    std::string bytes;
    Lines lines;
};

class ShortGbkText : public ::testing::TestWithParam<LoadsCase> {};

TEST_P(ShortGbkText, ThatIsAlsoUtf8LoadsInTheCodePage) {
    const LoadsCase& c = GetParam();
    ASSERT_TRUE(isWellFormedUtf8(c.bytes));
    EXPECT_EQ(decodeLines("todo.lst", c.bytes, CodePage(c.codePage)), c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ShortGbkText,
    ::testing::Values(
        LoadsCase{"ThreeWords", "GBK", "\xD1\xA7\xCF\xB0 \xCB\xAF \xD0\xB4\r\n", {"学习 睡 写"}},
        LoadsCase{"DayRecord",
                  "GBK",
                  "#2026-12-14/09:30:00/\xD1\xA7\xCF\xB0\r\n",
                  {"#2026-12-14/09:30:00/学习"}},
        LoadsCase{"AnniversaryWithoutLineEnd", "GBK", "\xC8\xA1\xC6\xB1", {"取票"}},
        LoadsCase{"WordInGb18030", "GB18030", "\xC8\xA1\xC7\xAE\r\n", {"取钱"}},
        // UTF-8 reads these as rare ideographs, of extension A and of the second plane.
        LoadsCase{
            "ThreeHanziThatReadAsExtensionA", "GBK", "\xE4\xA1\xB0\xE4\xB0\xA1\r\n", {"洹颁啊"}},
        LoadsCase{
            "TwoHanziThatReadAsOneOfTheSecondPlane", "GBK", "\xF0\xA1\xB0\xA1\r\n", {"稹啊"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The day's page is read through the same check, and a page that loaded is stored again: the
// text typed into it later reaches the file.
TEST(GbkTextThatIsAlsoUtf8, ADiaryPageLoadsAndTheDaysNextTextIsStored) {
    TempFolder folder;
    const CodePage gbk("GBK");
    const DiaryBook book(folder.path(), gbk);
    const DiaryDate day{std::chrono::year{2026}, std::chrono::month{12}, std::chrono::day{14}};
    std::filesystem::create_directories(book.pagePath(day).parent_path());
    writeBytes(book.pagePath(day), "\xD1\xA7\xCF\xB0 \xCB\xAF \xD0\xB4");

    DiaryKeeper keeper(book);
    EXPECT_EQ(keeper.loadPage(day), "学习 睡 写");
    EXPECT_TRUE(keeper.pageReadable());
    EXPECT_EQ(keeper.storeShown("学习 睡 写\n读书"), DiaryBook::Stored::Written);
    EXPECT_EQ(readBytes(book.pagePath(day)),
              "\xD1\xA7\xCF\xB0 \xCB\xAF \xD0\xB4\r\n\xB6\xC1\xCA\xE9");
}

struct RefusedCase {
    const char* name;
    const char* codePage;
    std::string bytes;
};

class Utf8TextUnderAnEightBitCodePage : public ::testing::TestWithParam<RefusedCase> {};

// Read in the code page it would load as nonsense, and the next save would mix two encodings
// in one file.
TEST_P(Utf8TextUnderAnEightBitCodePage, IsRefusedNamingUtf8) {
    const RefusedCase& c = GetParam();
    ASSERT_TRUE(isWellFormedUtf8(c.bytes));
    TempFolder folder;
    const auto path = folder / "todo.lst";
    writeBytes(path, c.bytes);
    try {
        const Lines lines = readLines(path, CodePage(c.codePage));
        FAIL() << "read as " << ::testing::PrintToString(lines);
    } catch (const Error& e) {
        EXPECT_THAT(e.what(),
                    HasSubstr("Cannot read file \"" + path.string() +
                              "\". It holds UTF-8 text, but the setting \"Code Page\" is " +
                              c.codePage + ". Set \"Code Page=UTF-8\""));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Utf8TextUnderAnEightBitCodePage,
    ::testing::Values(
        // GBK decodes both of these without an error, into hanzi of its own.
        RefusedCase{"TenIdeographsThatGbkAlsoReads", "GBK", "今天下午三点去银行取\r\n"},
        RefusedCase{"TwoIdeographsThatGbkReadsAsCommonHanzi", "GBK", "upload 失败\r\n"},
        RefusedCase{"OneIdeographAmongAscii", "GBK", "buy 菜 today\r\n"},
        RefusedCase{"FullwidthPunctuation", "GBK", "ok！\r\n"},
        RefusedCase{"KanaAndHangul", "GBK", "カナ 한글\r\n"},
        RefusedCase{"Emoji", "GBK", "party \xF0\x9F\x8E\x89\r\n"},
        RefusedCase{"ByteOrderMarkBeforeAscii", "GBK", "\xEF\xBB\xBFplain\r\n"},
        RefusedCase{"IdeographsUnderGb18030", "GB18030", "今天下午三点去银行取\r\n"},
        RefusedCase{"IdeographsUnderBig5", "Big5", "中文 text\r\n"},
        RefusedCase{"AccentUnderWindows1252", "windows-1252", "caf\xC3\xA9\r\n"},
        RefusedCase{"CyrillicUnderKoi8", "KOI8-R", "\xD0\x94\xD0\xB0\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The shipped sayings, cut into lines and into sayings: in GBK every piece loads; in UTF-8
// every piece of ten or more ideographs is refused.
std::size_t ideographs(std::string_view text) {
    std::size_t count = 0;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    for (std::int32_t at = 0; at < length;) {
        UChar32 code = 0;
        U8_NEXT(bytes, at, length, code);
        count += code >= 0x4E00 && code <= 0x9FFF;
    }
    return count;
}

std::string joined(const Lines& lines) {
    std::string text;
    for (const auto& line : lines)
        text += line + "\r\n";
    return text;
}

TEST(ShippedSayings, InGbkLoadAndInUtf8AreRefused) {
    const Lines all =
        readLines(std::string(KELVARO_FIXTURES) + "/../../data/dat/fortune/ypj", CodePage("UTF-8"));
    std::vector<std::string> pieces;
    Lines saying;
    for (const auto& line : all) {
        pieces.push_back(line + "\r\n");
        if (!line.empty()) {
            saying.push_back(line);
            continue;
        }
        if (!saying.empty())
            pieces.push_back(joined(saying));
        saying.clear();
    }
    pieces.push_back(joined(saying));

    const CodePage gbk("GBK");
    std::size_t longPieces = 0;
    for (const auto& piece : pieces) {
        EXPECT_EQ(decodeText("ypj", gbk.encode(piece), gbk), piece);
        if (ideographs(piece) < 10)
            continue;
        ++longPieces;
        EXPECT_THROW(decodeText("ypj", piece, gbk), Error) << piece;
    }
    EXPECT_GT(longPieces, 100u);
}

} // namespace
} // namespace kelvaro
