// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/error.h"
#include "core/calendar/anniversary_list.h"
#include "core/calendar/extract_word.h"
#include "support/temp_folder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace kelvaro {
namespace {

using testing::fixture;
using testing::readBytes;
using testing::TempFolder;
using testing::writeBytes;

// extractWord gives the n-th word, counting from 1. Any run of delimiter characters separates
// words, and a leading run is skipped. With toEnd it gives the rest of the text from that word's
// start, delimiters included. n of 0, or a word past the last one, gives "".
TEST(ExtractWord, findsWordsBetweenRunsOfDelimiters) {
    struct Case {
        const char* text;
        int n;
        bool toEnd;
        const char* word;
    };
    // Worked row: in "::S::4-5:::x:" the leading "::" is skipped, "S" is word 1 and "4-5" is word
    // 2. Word 3 to the end is "x:", keeping the trailing colon.
    const Case cases[] = {
        {"S:3-15:Wedding day", 1, false, "S"},
        {"S:3-15:Wedding day", 2, false, "3-15"},
        {"S:3-15:Wedding day", 3, false, "Wedding day"},
        {"S:1-1:New year: party", 3, false, "New year"},
        {"S:1-1:New year: party", 3, true, "New year: party"},
        {"::S::4-5:::x:", 2, false, "4-5"},
        {"::S::4-5:::x:", 3, true, "x:"},
        {"S:3", 3, true, ""},
        {"", 1, false, ""},
        {":::", 1, false, ""},
        {"a:b", 0, false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(extractWord(c.text, c.n, c.toEnd, ":"), c.word)
            << c.text << " word " << c.n << (c.toEnd ? " to end" : "");
    }
    EXPECT_EQ(extractWord("3-15", 2, false, "-"), "15");
    // The last argument is a set of characters, each one a delimiter. In "a-b:c", "-" and ":" both
    // split, so word 2 is "b".
    EXPECT_EQ(extractWord("a-b:c", 2, false, ":-"), "b");
}

// The file name under a fresh working folder, as the program addresses it.
struct DataFolder {
    TempFolder folder;
    // folder is declared before file so it is built first, since file's initializer uses it.
    std::filesystem::path file = folder / "AnuDate.lst";
};

TEST(AnniversaryFile, wellFormedFileLoadsAndIsWrittenBackByteForByte) {
    DataFolder data;
    const std::string original = readBytes(fixture("calendar/AnuDate.lst"));
    writeBytes(data.file, original);
    AnniversaryList list;
    list.loadAnniversaries(data.file, CodePage("UTF-8"));

    ASSERT_EQ(list.size(), 5u);
    // AnuListData reads as {solar, month, day, name}. "S" gives true and "L" gives false, as
    // "S:3-15:Wedding day" becomes {true, 3, 15, ...}.
    EXPECT_EQ(list.at(0), (AnuListData{true, 3, 15, "Wedding day"}));
    EXPECT_EQ(list.at(1), (AnuListData{false, 12, 8, "Laba"}));
    // The name is read to the end of the line. Later colons and spaces at either end stay in it.
    EXPECT_EQ(list.at(2).name, "New year: party");
    EXPECT_EQ(list.at(3).name, "Leap day - once in four years");
    EXPECT_EQ(list.at(4).name, " spaces kept ");

    // The file is removed before saving, so the byte comparison proves the save wrote it anew.
    std::filesystem::remove(data.file);
    ASSERT_TRUE(list.saveAnniversaries(CodePage("UTF-8")));
    EXPECT_EQ(readBytes(data.file), original);
}

TEST(AnniversaryFile, namesTravelThroughTheCodePage) {
    DataFolder data;
    const std::string original = readBytes(fixture("calendar/AnuDate-gbk.lst"));
    writeBytes(data.file, original);
    AnniversaryList list;
    // Names are decoded from GBK on load and encoded back to GBK on save, so the bytes match the
    // fixture.
    list.loadAnniversaries(data.file, CodePage("GBK"));

    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list.at(0), (AnuListData{false, 1, 1, "春节"}));
    EXPECT_EQ(list.at(1), (AnuListData{false, 8, 15, "中秋节"}));

    std::filesystem::remove(data.file);
    ASSERT_TRUE(list.saveAnniversaries(CodePage("GBK")));
    EXPECT_EQ(readBytes(data.file), original);
}

// Malformed lines load with what the words yield and are written back in the regular form.
TEST(AnniversaryFile, malformedLinesLoadLeniently) {
    DataFolder data;
    writeBytes(data.file, readBytes(fixture("calendar/AnuDate-malformed.lst")));
    AnniversaryList list;
    list.loadAnniversaries(data.file, CodePage("UTF-8"));

    // Every malformed line still yields an entry. Even a date no calendar has, 2-31, is kept as
    // read.
    ASSERT_EQ(list.size(), 14u);
    EXPECT_EQ(list.at(0), (AnuListData{false, 1, 1, "lower case kind"}));
    EXPECT_EQ(list.at(2), (AnuListData{true, 1, 15, "Trip"}));
    EXPECT_EQ(list.at(3), (AnuListData{true, 3, 1, "Trip"}));
    EXPECT_EQ(list.at(4), (AnuListData{false, 1, 1, ""}));
    EXPECT_EQ(list.at(13), (AnuListData{true, 2, 31, "no such day"}));

    ASSERT_TRUE(list.saveAnniversaries(CodePage("UTF-8")));
    EXPECT_EQ(readBytes(data.file), readBytes(fixture("calendar/AnuDate-malformed.saved.lst")));
}

TEST(AnniversaryFile, editsAreKeptInOrderAndSaved) {
    DataFolder data;
    writeBytes(data.file, "S:3-15:Wedding day\r\nL:12-8:Laba\r\n");
    AnniversaryList list;
    list.loadAnniversaries(data.file, CodePage("UTF-8"));
    list.append({true, 1, 1, "  New year  "});
    // After the append the list is Wedding day, Laba, New year. Removing index 0 leaves Laba first
    // and New year second, the order the saved bytes show.
    list.remove(0);
    list.remove(2); // past the end: nothing happens
    EXPECT_EQ(list.size(), 2u);

    ASSERT_TRUE(list.saveAnniversaries(CodePage("UTF-8")));
    // The name's spaces at both ends survive the save.
    EXPECT_EQ(readBytes(data.file), "L:12-8:Laba\r\nS:1-1:  New year  \r\n");

    // A reload replaces the list rather than adding to it.
    list.loadAnniversaries(data.file, CodePage("UTF-8"));
    EXPECT_EQ(list.size(), 2u);
}

TEST(AnniversaryFile, emptyListWritesAnEmptyFile) {
    DataFolder data;
    writeBytes(data.file, "S:3-15:Wedding day\r\n");
    AnniversaryList list;
    list.loadAnniversaries(data.file, CodePage("UTF-8"));
    list.remove(0);
    // An emptied list still saves: the file stays, with no bytes, rather than being deleted.
    ASSERT_TRUE(list.saveAnniversaries(CodePage("UTF-8")));
    EXPECT_TRUE(std::filesystem::exists(data.file));
    EXPECT_EQ(std::filesystem::file_size(data.file), 0u);
}

TEST(AnniversaryFile, missingFileGivesAnEmptyListAndIsCreatedOnSave) {
    DataFolder data;
    AnniversaryList list;
    try {
        list.loadAnniversaries(data.file, CodePage("UTF-8"));
        FAIL() << "no error for a missing file";
    } catch (const Error& e) {
        // rfind from position 0 returns 0 only when the message starts with the phrase, so this
        // checks a prefix.
        EXPECT_EQ(
            std::string(e.what()).rfind("Cannot open file \"" + data.file.string() + "\".", 0), 0u)
            << e.what();
    }
    EXPECT_EQ(list.size(), 0u);
    // The failed load leaves the guard in Missing, and the save below then creates the file.
    EXPECT_EQ(list.fileGuard().state(), LoadGuard::State::Missing);

    list.append({false, 1, 1, "Spring festival"});
    ASSERT_TRUE(list.saveAnniversaries(CodePage("UTF-8")));
    EXPECT_EQ(readBytes(data.file), "L:1-1:Spring festival\r\n");
}

TEST(AnniversaryFile, unreadableFileIsNeverOverwritten) {
    DataFolder data;
    // Valid GBK bytes, which the UTF-8 code page cannot read.
    const std::string gbk = readBytes(fixture("calendar/AnuDate-gbk.lst"));
    writeBytes(data.file, "S:3-15:Wedding day\r\n");
    AnniversaryList list;
    list.loadAnniversaries(data.file, CodePage("UTF-8"));
    // The first load succeeded, so the list has one entry before the file is replaced with bytes
    // UTF-8 cannot read.
    writeBytes(data.file, gbk);

    EXPECT_THROW(list.loadAnniversaries(data.file, CodePage("UTF-8")), Error);
    EXPECT_EQ(list.size(), 0u);
    EXPECT_EQ(list.fileGuard().state(), LoadGuard::State::Failed);

    list.append({true, 5, 5, "Added after the failure"});
    // The save reports success, yet the unreadable file keeps its GBK bytes. The list goes only to
    // the side file named by LoadGuard::sideFileOf.
    EXPECT_TRUE(list.saveAnniversaries(CodePage("UTF-8")));
    EXPECT_EQ(readBytes(data.file), gbk);
    EXPECT_EQ(readBytes(LoadGuard::sideFileOf(data.file)), "S:5-5:Added after the failure\r\n");
}

TEST(AnniversaryFile, listThatWasNeverLoadedIsNotSaved) {
    DataFolder data;
    writeBytes(data.file, "S:3-15:Wedding day\r\n");
    AnniversaryList list;
    list.append({true, 1, 1, "x"});
    // With no load, the guard allows no save: saveAnniversaries gives false and the file on disk
    // keeps its bytes.
    EXPECT_FALSE(list.saveAnniversaries(CodePage("UTF-8")));
    EXPECT_EQ(readBytes(data.file), "S:3-15:Wedding day\r\n");
}

} // namespace
} // namespace kelvaro
