// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/error.h"
#include "core/text/commit_journal.h"
#include "support/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kelvaro {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::readBytes;
using testing::TempFolder;
using testing::writeBytes;

// A record that was in the log before the commit; every resume must leave it first and unchanged.
constexpr std::string_view kOldLog = "#2024-05-01/08:00:00/earlier\r\n";
// Two records of 38 and 39 bytes, 77 in all; the second record starts at offset 38.
constexpr std::string_view kBlock = "#2024-05-01/09:30:00/post the letter\r\n"
                                    "#2024-05-01/09:30:00/water the plants\r\n";

// Members are initialised in declaration order, so the folder exists before the log and list paths
// are built from it.
class CommitJournal : public ::testing::Test {
protected:
    TempFolder folder;
    fs::path log = folder / "done.lst";
    fs::path list = folder / "todo.lst";

    // Leaves the state of a commit that died after its append: the journal and the whole
    // block in the log, the list as it was. (A folder in the list's place makes its
    // replacement fail.)
    void commitCutOffBeforeTheList() {
        writeBytes(log, kOldLog);
        writeBytes(list, "post the letter\r\nwater the plants\r\nopen\r\n");
        // The real list is moved aside so that a non-empty folder can take its name.
        fs::rename(list, folder / "todo.real");
        fs::create_directories(list / "blocker");
        bool logged = false;
        // The callback runs after the append, so logged proves the failure came at the replacement
        // and not at the append.
        EXPECT_THROW(commitAppendThenReplace(log, kBlock, list, "open\r\n", [&] { logged = true; }),
                     Error);
        EXPECT_TRUE(logged);
        // Putting the original list back leaves the journal as the only trace of the unfinished
        // commit.
        fs::remove_all(list);
        fs::rename(folder / "todo.real", list);
        // ASSERT stops the calling test here, so no resume is tried without a journal.
        ASSERT_TRUE(fs::exists(commitJournalOf(list)));
    }
};

struct CutCase {
    const char* name;
    std::size_t blockBytesInLog;  // how far the killed append got
    std::string_view laterAppend; // what was appended after the block, before the resume
};

class ResumedCommit : public CommitJournal, public ::testing::WithParamInterface<CutCase> {};

// The log is rewritten as if the append died after blockBytesInLog bytes and then other records
// followed. The resume must still end with the whole block exactly once, followed by those later
// records.
TEST_P(ResumedCommit, LogsTheBlockExactlyOnceAndWritesTheList) {
    commitCutOffBeforeTheList();
    std::string logBytes = std::string(kOldLog) +
                           std::string(kBlock.substr(0, GetParam().blockBytesInLog)) +
                           std::string(GetParam().laterAppend);
    writeBytes(log, logBytes);

    // The first resume reports that it found a commit to finish. The second returns false because
    // the journal is gone.
    EXPECT_TRUE(resumeCommit(list));
    EXPECT_EQ(readBytes(log),
              std::string(kOldLog) + std::string(kBlock) + std::string(GetParam().laterAppend));
    EXPECT_EQ(readBytes(list), "open\r\n");
    EXPECT_FALSE(fs::exists(commitJournalOf(list)));
    EXPECT_FALSE(resumeCommit(list));
}

// Offset 8 cuts after "#2024-05", and 37 stops on the first record's CR before its LF. Offset 50
// falls 12 bytes into the second record.
INSTANTIATE_TEST_SUITE_P(KilledAppends, ResumedCommit,
                         ::testing::Values(CutCase{"NothingAppended", 0, ""},
                                           CutCase{"CutInsideTheDate", 8, ""},
                                           CutCase{"CutBetweenCrAndLf", 37, ""},
                                           CutCase{"CutInsideTheSecondRecord", 50, ""},
                                           CutCase{"WholeBlock", kBlock.size(), ""},
                                           CutCase{"WholeBlockAndMoreRecordsAfter", kBlock.size(),
                                                   "@2024-05-01/10:00:00/a job\r\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The list is still replaced, but the emptied log stays empty: the block is not appended to a log
// that no longer holds the append.
TEST_F(CommitJournal, LogReplacedSinceIsNotAppendedTo) {
    commitCutOffBeforeTheList();
    // A day close moved the log away after the append.
    writeBytes(log, "");
    EXPECT_TRUE(resumeCommit(list));
    EXPECT_EQ(readBytes(log), "");
    EXPECT_EQ(readBytes(list), "open\r\n");
}

TEST_F(CommitJournal, FailedAppendLeavesNoJournalAndBothFiles) {
    writeBytes(list, "a\r\n");
    // Neither failing commit (one with no log file, one with a folder named as the log) may leave
    // a journal or touch the list.
    EXPECT_THROW(commitAppendThenReplace(log, kBlock, list, ""), Error); // no log
    writeBytes(log, "no line ending");
    fs::create_directory(folder / "sub");
    EXPECT_THROW(commitAppendThenReplace(folder / "sub", kBlock, list, ""), Error);
    EXPECT_FALSE(fs::exists(commitJournalOf(list)));
    EXPECT_EQ(readBytes(list), "a\r\n");

    // The log lacks a final line ending, so CRLF is added before the block. The list is replaced
    // by the empty content.
    commitAppendThenReplace(log, kBlock, list, "");
    EXPECT_EQ(readBytes(log), "no line ending\r\n" + std::string(kBlock));
    EXPECT_EQ(readBytes(list), "");
    EXPECT_FALSE(fs::exists(commitJournalOf(list)));
}

// Cut, or naming a log outside the list's folder: nothing is written anywhere.
TEST_F(CommitJournal, DamagedJournalIsReportedAndKept) {
    // Each journal is damaged in its own way. Each must raise an error naming the journal file,
    // while the journal stays in place and the list is left untouched.
    const std::string journals[] = {
        "kelvaro commit 1\n0\n7\n99\n",
        "kelvaro commit 1\n0\n9\n2\n0\n../escapexy",
        "kelvaro commit 1\n0\n8\n2\n0\n/tmp/esxy",
        "kelvaro commit 2\n0\n8\n0\n0\ndone.lst",
    };
    for (const auto& journal : journals) {
        writeBytes(list, "a\r\n");
        writeBytes(commitJournalOf(list), journal);
        try {
            resumeCommit(list);
            ADD_FAILURE() << "no error for " << journal;
        } catch (const Error& e) {
            EXPECT_THAT(e.what(), HasSubstr("todo.lst.commit"));
        }
        EXPECT_TRUE(fs::exists(commitJournalOf(list)));
        EXPECT_EQ(readBytes(list), "a\r\n");
    }
    // Checks that no resume created a file named escape in the folder above the temporary one.
    EXPECT_FALSE(fs::exists(folder.path().parent_path() / "escape"));
}

// The log sits in a subfolder of the list's folder. The commit must throw before anything is
// written: the log stays empty, and neither the list nor a journal appears.
TEST_F(CommitJournal, LogOutsideTheListsFolderIsRefusedBeforeAnything) {
    fs::create_directory(folder / "sub");
    writeBytes(folder / "sub" / "done.lst", "");
    EXPECT_THROW(commitAppendThenReplace(folder / "sub" / "done.lst", kBlock, list, "x"), Error);
    EXPECT_EQ(readBytes(folder / "sub" / "done.lst"), "");
    EXPECT_FALSE(fs::exists(list));
    EXPECT_FALSE(fs::exists(commitJournalOf(list)));
}

} // namespace
} // namespace kelvaro
