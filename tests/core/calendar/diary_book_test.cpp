#include "core/calendar/diary_book.h"

#include "core/error.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using namespace std::chrono;
using testing::readBytes;
using testing::TempFolder;
using testing::writeBytes;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

TEST(DiaryPagePath, hasNoLeadingZerosAndNoExtension) {
    const std::pair<year_month_day, const char*> cases[] = {
        {2006y / November / 5d, "dat/diary/2006/11/5"},
        {2007y / March / 10d, "dat/diary/2007/3/10"},
        {2006y / January / 7d, "dat/diary/2006/1/7"},
        {1999y / December / 31d, "dat/diary/1999/12/31"}};
    for (const auto& [date, path] : cases)
        EXPECT_EQ(diaryPagePath("dat/diary", date).generic_string(), path);
}

class DiaryTest : public ::testing::Test {
protected:
    fs::path folder() const { return temp_ / "dat" / "diary"; }
    fs::path file(year_month_day date) const { return diaryPagePath(folder(), date); }

    TempFolder temp_;
    CodePage codePage_{"UTF-8"};
    DiaryBook book_{folder(), codePage_};
    DiaryKeeper keeper_{book_};
};

const year_month_day today = 2026y / December / 13d;
const year_month_day yesterday = 2026y / December / 12d;

// A user's evening, click by click, as the calendar and the save drive the keeper.
TEST_F(DiaryTest, aPageIsStoredOnSwitchingAndSavingAndBlankPagesHaveNoFile) {
    // The first start: no diary folder at all, an empty page, no day with a page.
    EXPECT_EQ(keeper_.loadPage(today), "");
    EXPECT_FALSE(book_.hasPage(today));
    EXPECT_FALSE(fs::exists(folder()));

    // Text typed for today goes to its file when yesterday is chosen; folders appear.
    const std::string typed = "Dear diary,\n  rain all day.\n\n";
    EXPECT_EQ(keeper_.selectDay(yesterday, typed), "");
    EXPECT_EQ(readBytes(file(today)), "Dear diary,\r\n  rain all day.\r\n\r\n");
    EXPECT_TRUE(book_.hasPage(today));
    EXPECT_FALSE(book_.hasPage(yesterday));
    EXPECT_EQ(keeper_.pageDate(), yesterday);

    // Back to today: the text comes back as typed, nothing trimmed.
    EXPECT_EQ(keeper_.selectDay(today, ""), typed);

    // A click on the day shown neither stores nor reads.
    writeBytes(file(today), "changed elsewhere");
    EXPECT_EQ(keeper_.selectDay(today, "typed over"), std::nullopt);
    EXPECT_EQ(readBytes(file(today)), "changed elsewhere");

    // Cleared to spaces and empty lines: the file goes, its folders stay.
    EXPECT_EQ(keeper_.selectDay(yesterday, " \n\t\n  "), "");
    EXPECT_FALSE(book_.hasPage(today));
    EXPECT_TRUE(fs::is_directory(file(today).parent_path()));

    // The save stores the shown page without moving: text in, then blank out.
    EXPECT_EQ(keeper_.storeShown("Late note"), DiaryBook::Stored::Written);
    EXPECT_EQ(readBytes(file(yesterday)), "Late note");
    EXPECT_EQ(keeper_.storeShown("Late note"), DiaryBook::Stored::Unchanged);
    EXPECT_EQ(keeper_.storeShown("\r\n"), DiaryBook::Stored::Deleted);
    EXPECT_FALSE(book_.hasPage(yesterday));
    EXPECT_EQ(keeper_.pageDate(), yesterday);
}

// A page loaded at the start and never shown is saved as it was loaded: a blank page on disk
// is deleted by the store rule, even though nobody typed; one with text, or one that could not
// be read, stays as it is.
TEST_F(DiaryTest, aPageNeverShownIsSavedAsItWasLoaded) {
    fs::create_directories(file(today).parent_path());
    writeBytes(file(today), "  \r\n\t\r\n");
    writeBytes(file(yesterday), "Rain.\r\n");

    EXPECT_EQ(keeper_.loadPage(today), "  \n\t\n");
    EXPECT_EQ(keeper_.storeLoaded(), DiaryBook::Stored::Deleted);
    EXPECT_FALSE(book_.hasPage(today));
    EXPECT_EQ(keeper_.storeLoaded(), DiaryBook::Stored::Unchanged);

    EXPECT_EQ(keeper_.loadPage(yesterday), "Rain.\n");
    writeBytes(file(yesterday), "Rain, then sun.\r\n"); // written meanwhile by hand
    EXPECT_EQ(keeper_.storeLoaded(), DiaryBook::Stored::Unchanged);
    EXPECT_EQ(readBytes(file(yesterday)), "Rain, then sun.\r\n");

    // After a switch, the new day's page is the loaded one.
    writeBytes(file(today), "\r\n");
    EXPECT_EQ(keeper_.selectDay(today, "Rain, then sun.\n"), "\n");
    EXPECT_EQ(keeper_.storeLoaded(), DiaryBook::Stored::Deleted);
    EXPECT_FALSE(book_.hasPage(today));
}

TEST_F(DiaryTest, everyLineEndingReadsAsALineAndIsWrittenBackAsCrLf) {
    fs::create_directories(file(today).parent_path());
    const std::pair<std::string, std::string> cases[] = {
        {"a\r\nb\r\n", "a\nb\n"}, {"a\rb", "a\nb"}, {"a\nb\n\n", "a\nb\n\n"}, {"\r\n\r\nx", "\n\nx"}};
    for (const auto& [bytes, text] : cases) {
        writeBytes(file(today), bytes);
        EXPECT_EQ(book_.readPage(today), text);
        book_.storePage(yesterday, text);
        std::string crLf;
        for (const char c : text)
            crLf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        EXPECT_EQ(readBytes(file(yesterday)), crLf);
    }
}

TEST_F(DiaryTest, aGbkPageRoundTripsByteForByte) {
    const CodePage gbk("GBK");
    const DiaryBook book(folder(), gbk);
    const std::string bytes = gbk.encode("今天下雨。\r\n明天去北京看长城。\r\n");
    fs::create_directories(file(today).parent_path());
    writeBytes(file(today), bytes);
    const std::string text = book.readPage(today);
    EXPECT_EQ(text, "今天下雨。\n明天去北京看长城。\n");
    EXPECT_EQ(book.storePage(today, text), DiaryBook::Stored::Unchanged);
    EXPECT_EQ(book.storePage(yesterday, text), DiaryBook::Stored::Written);
    EXPECT_EQ(readBytes(file(yesterday)), bytes);
}

// Whatever fails, the typed text is not lost: the shown date stays so the caller keeps the
// text, the next try stores it, and no file on the disk is damaged.
TEST_F(DiaryTest, aPageThatCannotBeStoredKeepsItsDateAndTheFileItHad) {
    const CodePage gbk("GBK");
    const DiaryBook book(folder(), gbk);
    DiaryKeeper keeper(book);
    keeper.loadPage(today);
    book.storePage(today, "第一行");
    const std::string before = readBytes(file(today));

    try {
        keeper.selectDay(yesterday, "Party 🎉");
        FAIL() << "stored a character GBK cannot hold";
    } catch (const Error& e) {
        EXPECT_THAT(e.what(), HasSubstr(file(today).string()));
        EXPECT_THAT(e.what(), HasSubstr("U+1F389"));
    }
    EXPECT_EQ(keeper.pageDate(), today);
    EXPECT_EQ(readBytes(file(today)), before);
    EXPECT_THROW(keeper.storeShown("Party 🎉"), Error);
    EXPECT_EQ(keeper.selectDay(yesterday, "Party!"), "");
    EXPECT_EQ(readBytes(file(today)), "Party!");
}

TEST_F(DiaryTest, aWriteThatFailsNamesTheFileAndChangesNothing) {
    keeper_.loadPage(today);
    // Something in the way of the year folder: the folders cannot be made.
    fs::create_directories(folder());
    writeBytes(folder() / "2026", "not a folder");
    try {
        keeper_.selectDay(yesterday, "kept");
        FAIL() << "stored through a file in the way";
    } catch (const Error& e) {
        EXPECT_THAT(e.what(), HasSubstr("Cannot write file \"" + file(today).string() + "\""));
    }
    EXPECT_EQ(keeper_.pageDate(), today);
    EXPECT_EQ(readBytes(folder() / "2026"), "not a folder");

    // A full disk cuts the write: the earlier page stays whole.
    fs::remove(folder() / "2026");
    book_.storePage(today, "the earlier page");
    {
        const testing::FileSizeLimit full(8);
        EXPECT_THROW(keeper_.storeShown("a much longer page than the disk can hold"), Error);
    }
    EXPECT_EQ(readBytes(file(today)), "the earlier page");
    EXPECT_EQ(keeper_.pageDate(), today);
}

TEST_F(DiaryTest, aPageThatCannotBeReadIsNeverOverwrittenOrDeleted) {
    const CodePage gbk("GBK");
    const DiaryBook book(folder(), gbk);
    DiaryKeeper keeper(book);
    fs::create_directories(file(today).parent_path());
    const std::string utf8 = "UTF-8 text: 今天";
    writeBytes(file(today), utf8);
    writeBytes(file(yesterday), "\x81");  // a GBK lead byte cut off

    // Shown at start-up: nothing to show, and storing that nothing deletes nothing.
    try {
        keeper.loadPage(today);
        FAIL() << "read UTF-8 text as GBK";
    } catch (const Error& e) {
        EXPECT_THAT(e.what(), HasSubstr(file(today).string()));
        EXPECT_THAT(e.what(), HasSubstr("Code Page=UTF-8"));
    }
    EXPECT_FALSE(keeper.pageReadable());
    EXPECT_EQ(keeper.storeShown(""), DiaryBook::Stored::Unchanged);
    EXPECT_EQ(keeper.storeLoaded(), DiaryBook::Stored::Unchanged);
    EXPECT_EQ(readBytes(file(today)), utf8);

    // Chosen later: the switch stops, the page shown before stays.
    EXPECT_EQ(keeper.selectDay(2026y / December / 1d, ""), "");
    EXPECT_THROW(keeper.selectDay(yesterday, "typed on the first"), Error);
    EXPECT_EQ(keeper.pageDate(), 2026y / December / 1d);
    EXPECT_TRUE(keeper.pageReadable());
    EXPECT_EQ(readBytes(file(yesterday)), "\x81");
    EXPECT_EQ(readBytes(file(2026y / December / 1d)), "typed on the first");
}

} // namespace
} // namespace kelvaro
