// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/error.h"
#include "core/calendar/diary_book.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using namespace std::chrono;
using ::testing::HasSubstr;
using testing::readBytes;
using testing::TempFolder;
using testing::writeBytes;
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

// The text a click shows, nullopt for none; a day whose file reads has no failure to tell.
std::optional<std::string> chooseDay(DiaryKeeper& keeper, year_month_day date,
                                     std::string_view shown) {
    const auto page = keeper.selectDay(date, shown);
    if (!page)
        return std::nullopt;
    EXPECT_EQ(page->failure, "");
    return page->text;
}

// A user's evening, click by click, as the calendar and the save drive the keeper.
TEST_F(DiaryTest, aPageIsStoredOnSwitchingAndSavingAndBlankPagesHaveNoFile) {
    // The first start: no diary folder at all, an empty page, no day with a page.
    EXPECT_EQ(keeper_.loadPage(today), "");
    EXPECT_FALSE(book_.hasPage(today));
    EXPECT_FALSE(fs::exists(folder()));

    // Text typed for today goes to its file when yesterday is chosen; folders appear.
    const std::string typed = "Dear diary,\n  rain all day.\n\n";
    EXPECT_EQ(chooseDay(keeper_, yesterday, typed), "");
    EXPECT_EQ(readBytes(file(today)), "Dear diary,\r\n  rain all day.\r\n\r\n");
    EXPECT_TRUE(book_.hasPage(today));
    EXPECT_FALSE(book_.hasPage(yesterday));
    EXPECT_EQ(keeper_.pageDate(), yesterday);

    // Back to today: the text comes back as typed, nothing trimmed.
    EXPECT_EQ(chooseDay(keeper_, today, ""), typed);

    // A click on the day shown neither stores nor reads.
    writeBytes(file(today), "changed elsewhere");
    EXPECT_EQ(chooseDay(keeper_, today, "typed over"), std::nullopt);
    EXPECT_EQ(readBytes(file(today)), "changed elsewhere");

    // Cleared to spaces and empty lines: the file goes, its folders stay.
    EXPECT_EQ(chooseDay(keeper_, yesterday, " \n\t\n  "), "");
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
    EXPECT_EQ(chooseDay(keeper_, today, "Rain, then sun.\n"), "\n");
    EXPECT_EQ(keeper_.storeLoaded(), DiaryBook::Stored::Deleted);
    EXPECT_FALSE(book_.hasPage(today));
}

TEST_F(DiaryTest, everyLineEndingReadsAsALineAndIsWrittenBackAsCrLf) {
    fs::create_directories(file(today).parent_path());
    const std::pair<std::string, std::string> cases[] = {{"a\r\nb\r\n", "a\nb\n"},
                                                         {"a\rb", "a\nb"},
                                                         {"a\nb\n\n", "a\nb\n\n"},
                                                         {"\r\n\r\nx", "\n\nx"}};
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
    EXPECT_EQ(chooseDay(keeper, yesterday, "Party!"), "");
    EXPECT_EQ(readBytes(file(today)), "Party!");
}

TEST_F(DiaryTest, aWriteThatFailsNamesTheFileAndChangesNothing) {
    keeper_.loadPage(today);
    // Something in the way of the year folder: the folders cannot be made.
    fs::create_directories(folder());
    writeBytes(folder() / "2026", "not a folder");
    try {
        chooseDay(keeper_, yesterday, "kept");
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

fs::path sideFile(const fs::path& page) {
    fs::path side = page;
    side += ".unsaved";
    return side;
}

TEST_F(DiaryTest, aPageThatCannotBeReadIsNeverOverwrittenOrDeleted) {
    const CodePage gbk("GBK");
    const DiaryBook book(folder(), gbk);
    DiaryKeeper keeper(book);
    fs::create_directories(file(today).parent_path());
    const std::string utf8 = "UTF-8 text: 今天";
    writeBytes(file(today), utf8);
    writeBytes(file(yesterday), "\x81"); // a GBK lead byte cut off

    // Loaded at start-up with no page to show it: nothing is storable, and storing the
    // nothing shown deletes nothing.
    try {
        keeper.loadPage(today);
        FAIL() << "read UTF-8 text as GBK";
    } catch (const Error& e) {
        EXPECT_THAT(e.what(), HasSubstr(file(today).string()));
        EXPECT_THAT(e.what(), HasSubstr("Code Page=UTF-8"));
        EXPECT_THAT(e.what(), HasSubstr(sideFile(file(today)).string()));
    }
    EXPECT_FALSE(keeper.pageReadable());
    EXPECT_FALSE(keeper.pageStorable());
    EXPECT_EQ(keeper.storeShown(""), DiaryBook::Stored::Unchanged);
    EXPECT_EQ(keeper.storeLoaded(), DiaryBook::Stored::Unchanged);
    EXPECT_EQ(readBytes(file(today)), utf8);
    EXPECT_FALSE(fs::exists(sideFile(file(today))));

    // Chosen later, it is shown: what is typed there goes beside it, and the file stays.
    EXPECT_EQ(chooseDay(keeper, 2026y / December / 1d, ""), "");
    const auto shown = keeper.selectDay(yesterday, "typed on the first");
    ASSERT_TRUE(shown);
    EXPECT_THAT(shown->failure, HasSubstr(file(yesterday).string()));
    EXPECT_EQ(keeper.pageDate(), yesterday);
    EXPECT_TRUE(keeper.pageStorable());
    EXPECT_EQ(readBytes(file(2026y / December / 1d)), "typed on the first");
    EXPECT_EQ(keeper.storeShown("typed on the twelfth"), DiaryBook::Stored::Written);
    EXPECT_EQ(readBytes(file(yesterday)), "\x81");
    EXPECT_EQ(readBytes(sideFile(file(yesterday))), "typed on the twelfth");
}

// A page file that exists and cannot be read, as each row has it. What is typed on its day is
// kept beside it, said once, and shown again with the day; the page file is never touched.
struct UnreadablePage {
    const char* name;
    const char* codePage;
    std::string bytes; // empty: a folder stands where the page should be
};

void PrintTo(const UnreadablePage& page, std::ostream* out) {
    *out << page.name;
}

class UnreadablePageTest : public ::testing::TestWithParam<UnreadablePage> {
protected:
    fs::path folder() const { return temp_ / "dat" / "diary"; }
    fs::path page() const { return diaryPagePath(folder(), today); }
    // What stands at the page's path, for the comparison at the end.
    std::string pageBytes() const {
        return fs::is_directory(page()) ? std::string("<a folder>") : readBytes(page());
    }

    void SetUp() override {
        fs::create_directories(page().parent_path());
        if (GetParam().bytes.empty())
            fs::create_directories(page());
        else
            writeBytes(page(), GetParam().bytes);
    }

    TempFolder temp_;
    CodePage codePage_{GetParam().codePage};
    DiaryBook book_{folder(), codePage_};
    DiaryKeeper keeper_{book_};
};

TEST_P(UnreadablePageTest, whatIsTypedIsKeptBesideItAndSaidOnce) {
    const std::string before = pageBytes();
    const fs::path side = sideFile(page());

    const DiaryKeeper::Shown first = keeper_.showPage(today);
    EXPECT_EQ(first.text, "");
    EXPECT_THAT(first.failure, HasSubstr("\"" + page().string() + "\""));
    EXPECT_THAT(first.failure, HasSubstr("\"" + side.string() + "\""));
    EXPECT_FALSE(keeper_.pageReadable());
    EXPECT_TRUE(keeper_.pageStorable());

    // Typing rests, then another day is chosen: both stores go to the side file.
    EXPECT_EQ(keeper_.storeShown("Dear diary,\nstill here"), DiaryBook::Stored::Written);
    EXPECT_EQ(readBytes(side), "Dear diary,\r\nstill here");
    EXPECT_EQ(chooseDay(keeper_, yesterday, "Dear diary,\nstill here.\n"), "");
    EXPECT_EQ(readBytes(side), "Dear diary,\r\nstill here.\r\n");
    EXPECT_EQ(pageBytes(), before);

    // The day again: its side file shows, and the failure is not told a second time.
    const auto again = keeper_.selectDay(today, "");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->text, "Dear diary,\nstill here.\n");
    EXPECT_EQ(again->failure, "");
    EXPECT_EQ(keeper_.showPage(today).failure, "");

    // Cleared, the side file goes as a blank page does; the page file still stays.
    EXPECT_EQ(keeper_.storeShown(" \n\t"), DiaryBook::Stored::Deleted);
    EXPECT_FALSE(fs::exists(side));
    EXPECT_EQ(keeper_.storeLoaded(), DiaryBook::Stored::Unchanged);
    EXPECT_EQ(pageBytes(), before);
    EXPECT_TRUE(book_.hasPage(today) || fs::is_directory(page()));
}

INSTANTIATE_TEST_SUITE_P(
    Diary, UnreadablePageTest,
    ::testing::Values(UnreadablePage{"Utf8TextUnderGbk", "GBK", "UTF-8 text: 今天"},
                      UnreadablePage{"GbkLeadByteCutOff", "GBK", "Rain \x81"},
                      UnreadablePage{"BytesThatAreNotUtf8", "UTF-8", "caf\xe9 au lait"},
                      UnreadablePage{"AFolderInThePagesPlace", "UTF-8", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DiaryTest, aFailureToldAtTheStartIsNotToldAgainAndItsSideFileShows) {
    fs::create_directories(file(today).parent_path());
    writeBytes(file(today), "caf\xe9");
    writeBytes(sideFile(file(today)), "kept\r\n");
    EXPECT_THROW(keeper_.loadPage(today), Error);
    const DiaryKeeper::Shown shown = keeper_.showPage(today);
    EXPECT_EQ(shown.text, "kept\n");
    EXPECT_EQ(shown.failure, "");
    EXPECT_TRUE(keeper_.pageStorable());
}

TEST_F(DiaryTest, aPageWhoseSideFileFailsTooTakesNoTyping) {
    fs::create_directories(file(today).parent_path());
    writeBytes(file(today), "caf\xe9");
    writeBytes(sideFile(file(today)), "th\xe9");
    const DiaryKeeper::Shown shown = keeper_.showPage(today);
    EXPECT_EQ(shown.text, "");
    EXPECT_THAT(shown.failure, HasSubstr(sideFile(file(today)).string()));
    EXPECT_FALSE(keeper_.pageStorable());
    EXPECT_EQ(keeper_.storeShown("typed"), DiaryBook::Stored::Unchanged);
    EXPECT_EQ(chooseDay(keeper_, yesterday, "typed"), "");
    EXPECT_EQ(readBytes(file(today)), "caf\xe9");
    EXPECT_EQ(readBytes(sideFile(file(today))), "th\xe9");
}

} // namespace
} // namespace kelvaro
