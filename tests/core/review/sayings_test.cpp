// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/error.h"
#include "core/review/sayings.h"
#include "support/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <set>

namespace kelvaro {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::readBytes;
using testing::TempFolder;
using testing::writeBytes;

// A heading before the first empty line, then four sayings, the second of two lines.
constexpr std::string_view kFourSayings = "Sayings\r\n"
                                          "\r\n"
                                          "first\r\n"
                                          "\r\n"
                                          "second, line one\r\n"
                                          "second, line two\r\n"
                                          "\n"
                                          "  \r\n"
                                          "third after a line of spaces\r"
                                          "\r\n"
                                          "fourth";

class Sayings : public ::testing::Test {
protected:
    // The index lives beside the sayings file under the same name plus .idx.
    std::filesystem::path file() const { return folder / "ypj"; }
    std::filesystem::path index() const { return folder / "ypj.idx"; }
    void write(std::string_view sayings) { writeBytes(file(), sayings); }
    // The index written a while ago, so a file written after it is newer.
    void backdateIndex() {
        // Without backdating, the rewrite could carry the same timestamp as the index and not be
        // seen as newer.
        std::filesystem::last_write_time(index(), std::filesystem::last_write_time(file()) -
                                                      std::chrono::hours(1));
    }

    TempFolder folder;
    CodePage utf8;
};

TEST_F(Sayings, IndexListsTheEmptyLinesWithCrLf) {
    write(kFourSayings);
    buildSayingIndex(file(), utf8);
    // Lines count from 0: the heading is 0, the empty lines are 1, 3, 6 (a lone LF) and 9 (the
    // CRLF after a CR-ended line), and each number is written with CRLF.
    EXPECT_EQ(readBytes(index()), "1\r\n3\r\n6\r\n9\r\n");
}

struct DayCase {
    const char* name;
    unsigned day;
    std::vector<std::string> saying;
};

class SayingOfTheDay : public Sayings, public ::testing::WithParamInterface<DayCase> {};

TEST_P(SayingOfTheDay, IsTheEntryOfTheDayModuloTheirNumber) {
    write(kFourSayings);
    // Each empty line starts a saying that runs to the next empty line or the end, and the day
    // modulo the four entries picks one: day 1 gives the second, 4 the first, 2 and 366 the third,
    // 3 the fourth.
    EXPECT_EQ(pickSaying(file(), GetParam().day, utf8), GetParam().saying);
    EXPECT_EQ(readBytes(index()), "1\r\n3\r\n6\r\n9\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Days, SayingOfTheDay,
    ::testing::Values(
        DayCase{"FirstJanuaryShowsTheSecond", 1, {"second, line one", "second, line two"}},
        DayCase{"FourthJanuaryShowsTheFirst", 4, {"first"}},
        DayCase{"ALineOfSpacesIsPartOfTheSaying", 2, {"  ", "third after a line of spaces"}},
        DayCase{"TheLastHasNoLineEnding", 3, {"fourth"}},
        DayCase{"LastDayOfALeapYear", 366, {"  ", "third after a line of spaces"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Sayings, AFileEndingInAnEmptyLineGivesAnEmptySayingThatDay) {
    write("\r\nonly\r\n\r\n");
    // The empty lines are 0 and 2, so there are two entries; day 2 mod 2 = 0 gives "only", and day
    // 1 picks the empty line at the end, which has nothing after it.
    EXPECT_EQ(pickSaying(file(), 2, utf8), std::vector<std::string>{"only"});
    EXPECT_THAT(pickSaying(file(), 1, utf8), IsEmpty());
}

TEST_F(Sayings, AnEditedFileGetsItsIndexRebuilt) {
    write("\r\nold one\r\n\r\nold two\r\n");
    EXPECT_THAT(pickSaying(file(), 2, utf8), ElementsAre("old one"));
    backdateIndex();
    write("\r\nnew one\r\nwith a second line\r\n\r\nnew two\r\n");
    // The new file's empty lines are 0 and 3 because its first saying now has two lines; day 1 mod
    // 2 = 1 gives new two.
    EXPECT_THAT(pickSaying(file(), 1, utf8), ElementsAre("new two"));
    EXPECT_EQ(readBytes(index()), "0\r\n3\r\n");
}

TEST_F(Sayings, AnIndexNewerThanTheFileIsKept) {
    write("\r\none\r\n\r\ntwo\r\n");
    // Entries pointing elsewhere than the empty lines prove that the index is read, not built.
    writeBytes(index(), "2\r\n");
    EXPECT_THAT(pickSaying(file(), 7, utf8), ElementsAre("two"));
    EXPECT_EQ(readBytes(index()), "2\r\n");
}

TEST_F(Sayings, AFileWithoutEmptyLinesShowsNothingAndRaisesNothing) {
    write("a heading only\r\nand more\r\n");
    // With no empty line the index is written empty and any day yields no saying.
    EXPECT_THAT(pickSaying(file(), 100, utf8), IsEmpty());
    EXPECT_EQ(readBytes(index()), "");
}

TEST_F(Sayings, AnEmptyIndexShowsNothing) {
    write("\r\none\r\n");
    writeBytes(index(), "");
    // An existing empty index is read as zero entries rather than rebuilt, since a rebuilt one
    // would give "one" here.
    EXPECT_THAT(pickSaying(file(), 1, utf8), IsEmpty());
}

struct DamagedCase {
    const char* name;
    const char* index;
    const char* shown;
};

class DamagedIndex : public Sayings, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedIndex, IsReportedNamingTheIndex) {
    write("\r\none\r\n");
    writeBytes(index(), GetParam().index);
    try {
        // Any line that is not plain decimal digits, whether a word, a negative number, a blank
        // line, a leading space or trailing letters, is an Error whose message names the index
        // file and quotes the line in single quotes.
        pickSaying(file(), 0, utf8);
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_THAT(error.what(), HasSubstr(index().string()));
        EXPECT_THAT(error.what(), HasSubstr(std::string("'") + GetParam().shown + "'"));
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, DamagedIndex,
                         ::testing::Values(DamagedCase{"Word", "zero\r\n", "zero"},
                                           DamagedCase{"Negative", "-1\r\n", "-1"},
                                           DamagedCase{"Blank", "\r\n", ""},
                                           DamagedCase{"Spaces", " 0\r\n", " 0"},
                                           DamagedCase{"Trailing", "0x\r\n", "0x"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Sayings, AnIndexBeyondTheFileShowsNothing) {
    write("\r\none\r\n");
    writeBytes(index(), "99999999999999999999999\r\n");
    // A number too large for 64 bits is an Error, while 18446744073709551615, the largest 64-bit
    // value, and 2 point past any saying in the file and give none.
    EXPECT_THROW(pickSaying(file(), 0, utf8), Error);
    writeBytes(index(), "18446744073709551615\r\n");
    EXPECT_THAT(pickSaying(file(), 0, utf8), IsEmpty());
    writeBytes(index(), "2\r\n");
    EXPECT_THAT(pickSaying(file(), 0, utf8), IsEmpty());
}

TEST_F(Sayings, AMissingFileCannotBeOpened) {
    try {
        pickSaying(file(), 1, utf8);
        FAIL() << "no error";
    } catch (const Error& error) {
        // The error quotes the sayings path in double quotes, and no index is left behind.
        EXPECT_THAT(error.what(), HasSubstr("Cannot open file \"" + file().string() + "\""));
    }
    EXPECT_FALSE(std::filesystem::exists(index()));
}

TEST_F(Sayings, AreReadInTheCodePage) {
    write("\r\n\xC8\xFD\xC8\xCB\xD0\xD0\r\n"); // 三人行 in GBK
    // The bytes are converted from the named code page, so the saying comes back as UTF-8.
    EXPECT_THAT(pickSaying(file(), 0, CodePage("GBK")), ElementsAre("三人行"));
}

TEST(ShippedSayings, GiveASayingOnEveryDayOfTheYear) {
    TempFolder folder;
    const std::filesystem::path file = folder / "ypj";
    // The shipped sayings file is copied into the temporary folder so its index is written there.
    std::filesystem::copy_file(testing::fixture("../../data/dat/fortune/ypj"), file);
    const CodePage utf8;
    std::set<std::vector<std::string>> seen;
    for (unsigned day = 1; day <= 366; ++day) {
        const std::vector<std::string> saying = pickSaying(file, day, utf8);
        EXPECT_GE(saying.size(), 2u) << "day " << day;
        seen.insert(saying);
    }
    // Every day of a leap year must give a saying of two lines or more, and at least 150 different
    // sayings must turn up.
    EXPECT_GE(seen.size(), 150u);
}

TEST(DayOfYear, CountsFromOneOnNewYearsDay) {
    EXPECT_EQ(dayOfYear(2024, 1, 1), 1u);
    EXPECT_EQ(dayOfYear(2024, 1, 4), 4u);
    EXPECT_EQ(dayOfYear(2023, 12, 31), 365u);
    EXPECT_EQ(dayOfYear(2024, 12, 31), 366u);
    // Days count from 1 on 1 January; 2024 is a leap year, so 1 March is 31 + 29 + 1 = 61.
    EXPECT_EQ(dayOfYear(2024, 3, 1), 61u);
}

} // namespace
} // namespace kelvaro
