// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/error.h"
#include "core/text/file_io.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelvaro {
namespace {

using testing::FileSizeLimit;
using ::testing::HasSubstr;
using testing::readBytes;
using testing::TempFolder;
using testing::writeBytes;

// Two records of 38 and 39 bytes, 77 bytes in all.
constexpr std::string_view kBlock = "#2024-05-01/09:30:00/post the letter\r\n"
                                    "#2024-05-01/09:30:00/water the plants\r\n";

// room counts only the bytes beyond the existing content that the size limit still allows.
struct CutAppendCase {
    const char* name;
    std::string_view before; // the file's content before the append
    std::size_t room;        // bytes the disk still takes
};

class CutAppend : public ::testing::TestWithParam<CutAppendCase> {};

// A write cut short by a full disk leaves the file as it was, and the retry after space is
// freed adds the block exactly once.
TEST_P(CutAppend, LeavesTheFileAsItWasAndTheRetryAppendsTheBlockOnce) {
    const auto& param = GetParam();
    TempFolder folder;
    const auto path = folder / "done.lst";
    writeBytes(path, param.before);
    try {
        // The limit lives only inside this try block, so the retry below runs after it has been
        // destroyed.
        FileSizeLimit limit(param.before.size() + param.room);
        appendToFileOnNewLine(path, kBlock);
        FAIL() << "the append did not fail";
    } catch (const Error& e) {
        EXPECT_THAT(e.what(), HasSubstr("Cannot write file"));
    }
    // Every cut, even one after the added line ending, must leave the file with exactly its old
    // bytes.
    EXPECT_EQ(readBytes(path), param.before);

    appendToFileOnNewLine(path, kBlock);
    // A line ending is inserted only when the file is non-empty and does not end in LF. "no
    // ending" (9 bytes) therefore becomes 9 + 2 + 77 = 88 bytes.
    const bool ended = param.before.empty() || param.before.back() == '\n';
    EXPECT_EQ(readBytes(path),
              std::string(param.before) + (ended ? "" : "\r\n") + std::string(kBlock));
}

// The old record is 26 bytes. Room 8 cuts inside the first record's date, 37 stops between its CR
// and LF, and 50 lands in the second record. Room 2 fits only the CRLF added after "no ending",
// and 76 is one byte short of the 77-byte block.
INSTANTIATE_TEST_SUITE_P(
    FullDisk, CutAppend,
    ::testing::Values(CutAppendCase{"NoRoomAtAll", "#2024-04-30/08:00:00/old\r\n", 0},
                      CutAppendCase{"CutInsideTheDate", "#2024-04-30/08:00:00/old\r\n", 8},
                      CutAppendCase{"CutBetweenCrAndLf", "#2024-04-30/08:00:00/old\r\n", 37},
                      CutAppendCase{"CutInsideTheSecondRecord", "", 50},
                      CutAppendCase{"CutAfterTheAddedLineEnding", "no ending", 2},
                      CutAppendCase{"OneByteShort", "", kBlock.size() - 1}),
    [](const auto& info) { return std::string(info.param.name); });

// appendToFile refuses a missing file without creating it. It adds no line ending of its own, so
// "a" plus "b\r\n" gives "ab\r\n".
TEST(AppendToFile, AppendsToTheEndOfAnExistingFileOnly) {
    TempFolder folder;
    EXPECT_THROW(appendToFile(folder / "missing.lst", "x"), Error);
    EXPECT_FALSE(std::filesystem::exists(folder / "missing.lst"));
    writeBytes(folder / "done.lst", "a");
    appendToFile(folder / "done.lst", "b\r\n");
    EXPECT_EQ(readBytes(folder / "done.lst"), "ab\r\n");
}

// A process id that no process has: a child that has ended and been reaped.
pid_t endedProcess() {
    // _exit ends the child at once, without running the parent's exit handlers or test teardown.
    // waitpid then reaps it, so the returned pid names no live process.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

TEST(RemoveStaleTemporaries, RemovesOnlyOurTemporariesOfEndedProcesses) {
    TempFolder folder;
    const std::string dead = std::to_string(endedProcess());
    const std::string alive = std::to_string(::getpid());
    // Each kept name breaks one part of the pattern the removed names share: a leading dot, a
    // name, the pid of an ended process, a counter of digits, then ".tmp" at the end. The breaks
    // are a live pid, a pid with letters, no name, no leading dot, a suffix after ".tmp", and an
    // empty counter.
    const std::vector<std::string> kept = {
        "todo.lst",
        ".todo.lst." + alive + ".0.tmp", // a write in progress
        ".todo.lst.12ab.1.tmp",
        "." + dead + ".tmp",
        "notes." + dead + ".1.tmp", // not hidden: not one of ours
        ".todo.lst." + dead + ".1.tmp.keep",
        ".todo.lst." + dead + "..tmp",
    };
    const std::vector<std::string> removed = {".todo.lst." + dead + ".7.tmp",
                                              ".PLACES.xml." + dead + ".0.tmp",
                                              ".todo.lst.commit." + dead + ".12.tmp"};
    for (const auto& name : kept)
        writeBytes(folder / name, "x");
    for (const auto& name : removed)
        writeBytes(folder / name, "x");
    // A folder that matches the pattern is neither removed nor counted.
    std::filesystem::create_directory(folder / (".diary." + dead + ".2.tmp"));

    // The return value counts the removed files: 3 here.
    EXPECT_EQ(removeStaleTemporaries(folder.path()), removed.size());
    for (const auto& name : kept)
        EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
    for (const auto& name : removed)
        EXPECT_FALSE(std::filesystem::exists(folder / name)) << name;
    EXPECT_TRUE(std::filesystem::is_directory(folder / (".diary." + dead + ".2.tmp")));
    // A missing folder gives 0 rather than an error.
    EXPECT_EQ(removeStaleTemporaries(folder / "missing"), 0u);
}

// A diary page is written atomically in its month's folder, so a kill leaves its temporary
// there; the clean-up at the start reaches it from the data folder. A folder that a link leads
// to is somebody else's.
TEST(RemoveStaleTemporaries, ReachesTheDiarysMonthFoldersButNoLinkedFolder) {
    TempFolder folder;
    // A second folder, reached only through a directory link inside the diary, whose dead-process
    // temporary must survive.
    TempFolder elsewhere;
    const std::string dead = std::to_string(endedProcess());
    const std::string alive = std::to_string(::getpid());
    const std::filesystem::path month = folder / "diary" / "2026" / "12";
    std::filesystem::create_directories(month);
    std::filesystem::create_directories(folder / "diary" / "2025" / "1");
    std::filesystem::create_directory_symlink(elsewhere.path(), folder / "diary" / "linked");
    // Temporaries two levels down in diary year and month folders and one in the data folder
    // itself are all removed. The count is 3.
    const std::vector<std::filesystem::path> removed = {month / (".14." + dead + ".0.tmp"),
                                                        folder / "diary" / "2025" / "1" /
                                                            (".3." + dead + ".2.tmp"),
                                                        folder / (".JOBS.xml." + dead + ".1.tmp")};
    const std::vector<std::filesystem::path> kept = {
        month / "14", month / (".15." + alive + ".0.tmp"), elsewhere / (".3." + dead + ".1.tmp")};
    for (const auto& path : removed)
        writeBytes(path, "x");
    for (const auto& path : kept)
        writeBytes(path, "x");

    EXPECT_EQ(removeStaleTemporaries(folder.path()), removed.size());
    for (const auto& path : removed)
        EXPECT_FALSE(std::filesystem::exists(path)) << path;
    for (const auto& path : kept)
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
}

std::string hostName() {
    // The buffer is zeroed and one byte is held back, so the name stays NUL-terminated even if
    // gethostname truncates it without a terminator.
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    return host;
}

struct LockCase {
    const char* name;
    std::string content;
    // Decides whether the test moves the modification time a minute into the past.
    bool old; // last written a minute ago, rather than just now
    bool removed;
};

class StaleLock : public ::testing::TestWithParam<LockCase> {};

TEST_P(StaleLock, IsRemovedOnlyWhenNoRunningProcessCanHoldIt) {
    TempFolder folder;
    const auto lock = folder / "Kelvaro.conf.lock";
    writeBytes(lock, GetParam().content);
    // Only the file's age is changed; its content stays as the case wrote it.
    if (GetParam().old)
        std::filesystem::last_write_time(lock, std::filesystem::file_time_type::clock::now() -
                                                   std::chrono::minutes(1));
    // The return value says whether the lock was removed, and the file must exist exactly when it
    // was not.
    EXPECT_EQ(removeStaleLockFile(lock), GetParam().removed);
    EXPECT_EQ(std::filesystem::exists(lock), !GetParam().removed);
}

// An empty or cut lock is removed only once it is a minute old; a fresh empty one is kept. A
// complete lock naming an ended process on this host is removed even when fresh. This process's
// lock, and a lock from another host, are kept even when old.
INSTANTIATE_TEST_SUITE_P(
    Locks, StaleLock,
    ::testing::Values(
        LockCase{"EmptyLeftByAKill", "", true, true},
        LockCase{"EmptyJustCreated", "", false, false},
        LockCase{"CutInsideItsLines", "12", true, true},
        LockCase{"OfAnEndedProcess",
                 std::to_string(endedProcess()) + "\nkelvaro\n" + hostName() + "\n", false, true},
        LockCase{"OfThisProcess", std::to_string(::getpid()) + "\nkelvaro\n" + hostName() + "\n",
                 true, false},
        LockCase{"OfAnotherHost",
                 std::to_string(endedProcess()) + "\nkelvaro\nsomewhere-else.example\n", true,
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StaleLock, MissingLockIsNothingToRemove) {
    TempFolder folder;
    // A missing lock returns false rather than throwing.
    EXPECT_FALSE(removeStaleLockFile(folder / "none.lock"));
}

// Whatever the size of the file against the piece, the pieces are never larger than asked
// and together are the file, byte for byte.
TEST(ReadFileChunks, GivesTheWholeFileInPiecesNoLargerThanAsked) {
    struct Case {
        std::size_t fileBytes;
        std::size_t chunkBytes;
    };
    // The sizes cover an empty file and a file smaller than one piece. They also cover an exact
    // single piece (4096 of 4096), one full piece plus 4464 bytes (70000 over 65536), and very
    // small pieces: 1000 bytes in pieces of at most 7 need at least 143 calls.
    for (const Case c :
         {Case{0, 256 * 1024}, Case{10, 256 * 1024}, Case{5000, 4096}, Case{4096, 4096},
          Case{70000, 65536}, Case{300000, 256 * 1024}, Case{1000, 7}, Case{3, 1}}) {
        SCOPED_TRACE(std::to_string(c.fileBytes) + " bytes in pieces of " +
                     std::to_string(c.chunkBytes));
        TempFolder folder;
        std::string content(c.fileBytes, '\0');
        // Letters cycle from a to z, so a piece that is repeated, dropped or out of order changes
        // the joined text.
        for (std::size_t i = 0; i < content.size(); ++i)
            content[i] = static_cast<char>('a' + i % 26);
        writeBytes(folder / "f.lst", content);
        std::string joined;
        std::size_t largest = 0;
        // Only the size limit is asserted, not equal sizes, so pieces may be shorter than asked.
        readFileChunks(folder / "f.lst", c.chunkBytes, [&](std::string_view piece) {
            largest = std::max(largest, piece.size());
            joined.append(piece);
        });
        EXPECT_EQ(joined, content);
        EXPECT_LE(largest, c.chunkBytes);
    }
}

TEST(ReadFileChunks, MissingFileSaysWhichFile) {
    TempFolder folder;
    try {
        readFileChunks(folder / "none.lst", 4096, [](std::string_view) {});
        FAIL() << "a missing file was read";
    } catch (const Error& e) {
        // The error must carry the file's name, so the message says which file is missing.
        EXPECT_THAT(e.what(), HasSubstr("none.lst"));
    }
}

} // namespace
} // namespace kelvaro
