// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/error.h"
#include "core/trivia/trivia_list.h"
#include "support/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using ::testing::ElementsAre;
using testing::fixture;
using ::testing::HasSubstr;
using testing::readBytes;
using testing::TempFolder;
using testing::writeBytes;
using Rows = std::vector<TriviaRow>;

// Builds a list only through the public calls, ticking each new row at index size() - 1 right
// after it is added. If add refuses a caption (empty, blank or duplicate), setTicked would land on
// the row before it, so every caller passes distinct captions that are not blank.
TriviaList listOf(const Rows& rows) {
    TriviaList list;
    for (const auto& row : rows) {
        list.add(row.caption);
        list.setTicked(list.size() - 1, row.ticked);
    }
    return list;
}

// One row of the add table: the list before, the text offered, the outcome add must return, and
// the rows afterwards, which show whether the list changed.
struct AddCase {
    const char* name;
    Rows before;
    std::string_view text;
    AddOutcome outcome;
    Rows after;
};

class AddTrivia : public ::testing::TestWithParam<AddCase> {};

// The cases show how captions are compared. Blank text is refused as Empty, but a new caption is
// stored with its spaces. Equality is exact, so " b" and "B" are both new beside "b". A ticked row
// still blocks its own caption.
TEST_P(AddTrivia, ComparesTheUntrimmedTextExactly) {
    TriviaList list = listOf(GetParam().before);
    EXPECT_EQ(list.add(GetParam().text), GetParam().outcome);
    EXPECT_EQ(list.rows(), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, AddTrivia,
    ::testing::Values(
        AddCase{"EmptyText", {{"a", false}}, "", AddOutcome::Empty, {{"a", false}}},
        AddCase{"BlankText", {}, " \t ", AddOutcome::Empty, {}},
        AddCase{"NewCaptionKeepsItsSpaces",
                {{"a", false}},
                " b ",
                AddOutcome::Added,
                {{"a", false}, {" b ", false}}},
        AddCase{"SameCaption",
                {{"a", false}, {"b", false}},
                "b",
                AddOutcome::Duplicate,
                {{"a", false}, {"b", false}}},
        AddCase{"SameCaptionTicked", {{"b", true}}, "b", AddOutcome::Duplicate, {{"b", true}}},
        AddCase{"LeadingSpaceMakesADifferentCaption",
                {{"b", false}},
                " b",
                AddOutcome::Added,
                {{"b", false}, {" b", false}}},
        AddCase{"LetterCaseMakesADifferentCaption",
                {{"b", false}},
                "B",
                AddOutcome::Added,
                {{"b", false}, {"B", false}}}),
    [](const auto& info) { return std::string(info.param.name); });

// One drop: the index of the dragged row, the index of the row it is dropped on (nullopt for the
// space below the last row), and the expected order.
struct MoveCase {
    const char* name;
    std::size_t from;
    std::optional<std::size_t> target;
    std::string order; // the captions after the drop, one letter each
};

class MoveRow : public ::testing::TestWithParam<MoveCase> {};

// The dragged row is taken out, then put just before the target row. Worked example,
// FirstOntoFourth: taking a out of abcde leaves bcde, and putting it before d gives bcade.
// OntoTheNextRow stays abcde because b already sits just before c. UpwardsOntoTheRowAbove puts d
// before c, giving abdce.
TEST_P(MoveRow, DraggedRowLandsJustBeforeTheDropTarget) {
    TriviaList list = listOf({{"a", false}, {"b", true}, {"c", false}, {"d", false}, {"e", true}});
    list.moveRow(GetParam().from, GetParam().target);
    std::string order;
    for (const auto& row : list.rows())
        order += row.caption;
    EXPECT_EQ(order, GetParam().order);
    // The tick travels with its row.
    for (const auto& row : list.rows())
        EXPECT_EQ(row.ticked, row.caption == "b" || row.caption == "e") << row.caption;
}

// A nullopt target sends the row to the end, so 1 gives acdeb. LastBelowTheLastRow keeps abcde
// because e is already last.
INSTANTIATE_TEST_SUITE_P(Drops, MoveRow,
                         ::testing::Values(MoveCase{"FirstOntoFourth", 0, 3, "bcade"},
                                           MoveCase{"OntoItself", 2, 2, "abcde"},
                                           MoveCase{"OntoTheNextRow", 1, 2, "abcde"},
                                           MoveCase{"LastOntoFirst", 4, 0, "eabcd"},
                                           MoveCase{"UpwardsOntoTheRowAbove", 3, 2, "abdce"},
                                           MoveCase{"BelowTheLastRow", 1, std::nullopt, "acdeb"},
                                           MoveCase{"LastBelowTheLastRow", 4, std::nullopt,
                                                    "abcde"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Removing index 1 drops the ticked b along with its tick. Index 7 is past the end: it leaves the
// list as it was and throws nothing, since the test goes on to check the rows.
TEST(TriviaList, RemoveDropsTheRowOnly) {
    TriviaList list = listOf({{"a", false}, {"b", true}, {"c", false}});
    list.remove(1);
    list.remove(7);
    EXPECT_EQ(list.rows(), (Rows{{"a", false}, {"c", false}}));
}

class TriviaFiles : public ::testing::Test {
protected:
    TempFolder folder;
    std::filesystem::path todo = folder / "todo.lst";
    std::filesystem::path done = folder / "done.lst";
    CodePage utf8;
    LocalDateTime now{2024, 3, 5, 14, 30, 0};

    // Commits into done at now, in UTF-8. The list file it rewrites is the one the list was loaded
    // from, since no list path is passed here.
    void commit(TriviaList& list) { list.commitTrivia(done, now, utf8); }
};

// Every fixture line comes back unticked with its spaces kept, and an empty line becomes an
// empty-caption row, even though add refuses blank text.
TEST_F(TriviaFiles, LoadReadsEveryLineAsAnUntickedRowUntrimmed) {
    TriviaList list;
    list.loadTrivia(fixture("trivia/todo_mixed.lst"), utf8);
    EXPECT_EQ(list.rows(), (Rows{{"buy milk", false},
                                 {"", false},
                                 {"  call Anna  ", false},
                                 {"repair/replace bike", false},
                                 {"last line", false}}));
}

// Ticked rows b and d go to the day log in list order, each as a # line with the commit moment,
// appended after the existing @ line. The unticked rows are rewritten in their current order, so
// moving a to the end is saved as c then a. The logged rows also leave the list in memory. Every
// line ends in CR LF.
TEST_F(TriviaFiles, CommitLogsTickedRowsWithOneMomentAndKeepsTheRest) {
    writeBytes(todo, "a\r\nb\r\nc\r\nd\r\n");
    writeBytes(done, "@2024-03-05/09:00:00/a job\r\n");
    TriviaList list;
    list.loadTrivia(todo, utf8);
    list.setTicked(1, true);
    list.setTicked(3, true);
    list.moveRow(0, std::nullopt);
    commit(list);
    EXPECT_EQ(readBytes(done), "@2024-03-05/09:00:00/a job\r\n"
                               "#2024-03-05/14:30:00/b\r\n#2024-03-05/14:30:00/d\r\n");
    EXPECT_EQ(readBytes(todo), "c\r\na\r\n");
    EXPECT_EQ(list.rows(), (Rows{{"c", false}, {"a", false}}));
}

// The log follows the tick state at the moment of the commit, not the history of ticks: a row
// ticked and then unticked is neither logged nor removed.
TEST_F(TriviaFiles, TickedThenUntickedLeavesNoRecord) {
    writeBytes(todo, "a\r\n");
    writeBytes(done, "");
    TriviaList list;
    list.loadTrivia(todo, utf8);
    list.setTicked(0, true);
    list.setTicked(0, false);
    commit(list);
    EXPECT_EQ(readBytes(done), "");
    EXPECT_EQ(readBytes(todo), "a\r\n");
}

// While the ticked row is still listed, add refuses the same caption as Duplicate. Once the commit
// has logged and removed that row, the same text is added as a new unticked row, and the next
// commit saves it in the list file.
TEST_F(TriviaFiles, DuplicateOfATickedRowCanBeAddedAfterTheCommit) {
    writeBytes(todo, "call Anna\r\n");
    writeBytes(done, "");
    TriviaList list;
    list.loadTrivia(todo, utf8);
    list.setTicked(0, true);
    EXPECT_EQ(list.add("call Anna"), AddOutcome::Duplicate);
    commit(list);
    EXPECT_EQ(readBytes(done), "#2024-03-05/14:30:00/call Anna\r\n");
    EXPECT_EQ(list.add("call Anna"), AddOutcome::Added);
    commit(list);
    EXPECT_EQ(readBytes(todo), "call Anna\r\n");
}

// Without a day log the commit throws an error naming the log path and does not touch the list
// file. The tick and the unsaved new row stay in memory for a later commit, and no log file is
// created.
TEST_F(TriviaFiles, MissingDayLogWritesNothingAndKeepsTheNewRow) {
    writeBytes(todo, "a\r\n");
    TriviaList list;
    list.loadTrivia(todo, utf8);
    list.setTicked(0, true);
    list.add("new");
    try {
        commit(list);
        FAIL();
    } catch (const Error& e) {
        EXPECT_THAT(e.what(), ::testing::EndsWith("\". File not found"));
        EXPECT_THAT(e.what(), ::testing::HasSubstr("done.lst"));
    }
    EXPECT_EQ(readBytes(todo), "a\r\n");
    EXPECT_EQ(list.rows(), (Rows{{"a", true}, {"new", false}}));
    EXPECT_FALSE(std::filesystem::exists(done));
}

// A missing list file makes loadTrivia throw with the quoted path and the system reason. The list
// is left empty but usable, and the next commit creates the file from the rows added since.
TEST_F(TriviaFiles, MissingListIsReportedAndCreatedByTheNextCommit) {
    writeBytes(done, "");
    TriviaList list;
    try {
        list.loadTrivia(todo, utf8);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot open file \"" + todo.string() + "\". No such file or directory");
    }
    EXPECT_EQ(list.size(), 0u);
    list.add("first");
    commit(list);
    EXPECT_EQ(readBytes(todo), "first\r\n");
}

// An undecodable list file makes the load throw an error naming both the file and its side file,
// which is the list path plus .unsaved. The commit then returns true: it logs the ticked row and
// writes the unticked addition to the side file, leaving the list file byte for byte.
TEST_F(TriviaFiles, UndecodableListIsNeverOverwrittenAndAdditionsGoToTheSideFile) {
    const std::string bytes = readBytes(fixture("text/invalid_utf8.lst"));
    const std::filesystem::path side = folder / "todo.lst.unsaved";
    writeBytes(todo, bytes);
    writeBytes(done, "");
    TriviaList list;
    try {
        list.loadTrivia(todo, utf8);
        FAIL() << "an undecodable list loaded";
    } catch (const Error& e) {
        EXPECT_THAT(e.what(), HasSubstr(todo.string()));
        EXPECT_THAT(e.what(), HasSubstr(side.string()));
    }
    EXPECT_EQ(list.size(), 0u);
    list.add("typed after the failed load");
    list.add("and a tick");
    list.setTicked(1, true);
    EXPECT_TRUE(list.commitTrivia(done, now, utf8));
    EXPECT_EQ(readBytes(todo), bytes);
    EXPECT_EQ(readBytes(side), "typed after the failed load\r\n");
    EXPECT_EQ(readBytes(done), "#2024-03-05/14:30:00/and a tick\r\n");

    // The next start still cannot read the list, and shows what was kept beside it.
    TriviaList next;
    // The second failed load still reads the side file into rows. The next commit rewrites the
    // side file with those rows plus the new one and again leaves the list file alone.
    EXPECT_THROW(next.loadTrivia(todo, utf8), Error);
    EXPECT_EQ(next.rows(), (Rows{{"typed after the failed load", false}}));
    next.add("second session");
    next.commitTrivia(done, now, utf8);
    EXPECT_EQ(readBytes(side), "typed after the failed load\r\nsecond session\r\n");
    EXPECT_EQ(readBytes(todo), bytes);
}

// When the side file cannot be decoded either, nothing is left to write to, so commitTrivia
// returns false and both files keep their bytes.
TEST_F(TriviaFiles, ListAndSideFileBothUndecodableWriteNothing) {
    const std::string bytes = readBytes(fixture("text/invalid_utf8.lst"));
    const std::filesystem::path side = folder / "todo.lst.unsaved";
    writeBytes(todo, bytes);
    writeBytes(side, bytes);
    writeBytes(done, "");
    TriviaList list;
    EXPECT_THROW(list.loadTrivia(todo, utf8), Error);
    list.add("typed");
    EXPECT_FALSE(list.commitTrivia(done, now, utf8));
    EXPECT_EQ(readBytes(todo), bytes);
    EXPECT_EQ(readBytes(side), bytes);
}

// A list that was never loaded has no file behind it. commitTrivia returns false and writes
// neither file, so the ticked row is not logged either.
TEST_F(TriviaFiles, ListNeverLoadedIsNeverCommitted) {
    writeBytes(todo, "keep me\r\n");
    writeBytes(done, "");
    TriviaList list = listOf({{"finished", true}});
    EXPECT_FALSE(list.commitTrivia(done, now, utf8));
    EXPECT_EQ(readBytes(todo), "keep me\r\n");
    EXPECT_EQ(readBytes(done), "");
}

// The GBK load succeeds, but the added caption cannot be written in GBK. The commit throws before
// writing anything, so the log stays empty, the list file keeps its bytes, and both rows stay in
// memory.
TEST_F(TriviaFiles, CaptionTheCodePageCannotHoldWritesNothing) {
    const CodePage gbk("GBK");
    writeBytes(todo, "\xD6\xD0\xCE\xC4\r\n");
    writeBytes(done, "");
    TriviaList list;
    list.loadTrivia(todo, gbk);
    list.setTicked(0, true);
    list.add("smile \xF0\x9F\x98\x80");
    EXPECT_THROW(list.commitTrivia(done, now, gbk), Error);
    EXPECT_EQ(readBytes(todo), "\xD6\xD0\xCE\xC4\r\n");
    EXPECT_EQ(readBytes(done), "");
    EXPECT_EQ(list.size(), 2u);
}

// The day log is written before the list file. When replacing the list fails, the logged row has
// already left the list in memory, so the retry after the folder is removed writes only open and
// logs finished just once.
TEST_F(TriviaFiles, FailedListWriteNeverLogsARowTwice) {
    writeBytes(done, "");
    TriviaList list;
    EXPECT_THROW(list.loadTrivia(todo, utf8), Error); // missing: created by the commit
    list.add("finished");
    list.setTicked(0, true);
    list.add("open");
    // A folder in the list file's place makes the replacement fail.
    std::filesystem::create_directories(todo / "blocker");
    EXPECT_THROW(commit(list), Error);
    EXPECT_EQ(readBytes(done), "#2024-03-05/14:30:00/finished\r\n");
    EXPECT_EQ(list.rows(), (Rows{{"open", false}}));

    std::filesystem::remove_all(todo);
    commit(list);
    EXPECT_EQ(readBytes(done), "#2024-03-05/14:30:00/finished\r\n");
    EXPECT_EQ(readBytes(todo), "open\r\n");
}

// The list's replacement fails after the records are logged (as under a kill between the
// two steps, or in a folder that refuses the new file): after a restart the errand is not
// shown again, so it cannot be ticked and logged a second time.
TEST_F(TriviaFiles, ErrandLoggedBeforeAFailedListWriteIsGoneAfterARestart) {
    writeBytes(todo, "finished\r\nopen\r\n");
    writeBytes(done, "");
    {
        TriviaList list;
        list.loadTrivia(todo, utf8);
        list.setTicked(0, true);
        // The real list file is moved aside and a folder takes its place, so the commit can log
        // and then fail at the replacement. The moved file is put back afterwards, as it was
        // before the commit.
        std::filesystem::rename(todo, folder / "todo.real");
        std::filesystem::create_directories(todo / "blocker");
        EXPECT_THROW(commit(list), Error);
        EXPECT_EQ(list.rows(), (Rows{{"open", false}}));
        std::filesystem::remove_all(todo);
        std::filesystem::rename(folder / "todo.real", todo);
    }
    TriviaList restarted;
    // After the restart only open is shown, so finished cannot be ticked and logged again. Ticking
    // open and committing appends one record and leaves the list file as zero bytes.
    restarted.loadTrivia(todo, utf8);
    EXPECT_EQ(restarted.rows(), (Rows{{"open", false}}));
    restarted.setTicked(0, true);
    commit(restarted);
    EXPECT_EQ(readBytes(done), "#2024-03-05/14:30:00/finished\r\n#2024-03-05/14:30:00/open\r\n");
    EXPECT_EQ(readBytes(todo), "");
}

} // namespace
} // namespace kelvaro
