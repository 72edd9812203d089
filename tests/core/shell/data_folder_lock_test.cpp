// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/shell/data_folder_lock.h"
#include "support/temp_folder.h"

#include <csignal>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelvaro {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::TempFolder;
using testing::writeBytes;

using Outcome = DataFolderLock::Outcome;

// Each test gets a fresh TempFolder, so no lock file carries over from one test to the next. Every
// DataFolderLock a test body declares is destroyed before this fixture member.
class DataFolderLockTest : public ::testing::Test {
protected:
    // The one path shared by the tests, except the missing-folder test, which builds its own path.
    fs::path lockFile() const { return folder_ / "kelvaro.lock"; }
    TempFolder folder_;
};

// Both lock objects live in the same process, yet the second is still refused. It can then read
// who holds the lock.
TEST_F(DataFolderLockTest, ASecondHolderIsRefusedAndToldWhoHoldsIt) {
    DataFolderLock first(lockFile());
    ASSERT_EQ(first.tryLock(), Outcome::Held);
    DataFolderLock second(lockFile());
    EXPECT_EQ(second.tryLock(), Outcome::TakenElsewhere);
    EXPECT_FALSE(second.held());
    // The holder text starts with "process <pid> of ". Here it must name this test's own process
    // id.
    EXPECT_THAT(second.holder(), HasSubstr("process " + std::to_string(::getpid()) + " of "));
}

// The first lock is released only by leaving the block. There is no explicit unlock call.
TEST_F(DataFolderLockTest, TheLockIsFreeOnceItsHolderEnds) {
    {
        DataFolderLock first(lockFile());
        ASSERT_EQ(first.tryLock(), Outcome::Held);
    }
    // The file stays behind, and means nothing by itself.
    EXPECT_TRUE(fs::exists(lockFile()));
    DataFolderLock next(lockFile());
    EXPECT_EQ(next.tryLock(), Outcome::Held);
}

// The child takes the lock and reports the result over the pipe. SIGKILL then ends it without
// running any destructor, so the lock becomes free again with none of the child's cleanup code
// taking part.
TEST_F(DataFolderLockTest, AHolderKilledOutrightLeavesNoLockBehind) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // pause() keeps the child, and its lock, alive until the signal arrives. _exit then skips the
    // exit handlers and static destructors of the forked copy of the test process.
    if (child == 0) {
        DataFolderLock lock(lockFile());
        const char answer = lock.tryLock() == Outcome::Held ? 'y' : 'n';
        [[maybe_unused]] const auto written = ::write(ready[1], &answer, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char answer = 0;
    // This blocking read is what orders the test: the parent checks the lock only once the child
    // has tried to take it.
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(answer, 'y');
    DataFolderLock meanwhile(lockFile());
    EXPECT_EQ(meanwhile.tryLock(), Outcome::TakenElsewhere);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    DataFolderLock after(lockFile());
    EXPECT_EQ(after.tryLock(), Outcome::Held);
}

// A program the holder starts (a browser for the help file) may outlive it: it must not
// keep the folder locked.
TEST_F(DataFolderLockTest, AProgramStartedByTheHolderDoesNotKeepTheLock) {
    // A plain sleep is found on PATH and started while the lock is held, so it is still running
    // when the lock goes out of scope.
    pid_t child = 0;
    {
        DataFolderLock lock(lockFile());
        ASSERT_EQ(lock.tryLock(), Outcome::Held);
        char sleepName[] = "sleep";
        char seconds[] = "30";
        char* arguments[] = {sleepName, seconds, nullptr};
        ASSERT_EQ(::posix_spawnp(&child, "sleep", nullptr, nullptr, arguments, environ), 0);
    }
    DataFolderLock next(lockFile());
    // The outcome is taken while sleep is still alive and only checked after killing it, so the
    // spawned process is reaped whether or not the check passes.
    const Outcome outcome = next.tryLock();
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(outcome, Outcome::Held);
}

// tryLock does not create missing parent folders. It reports Unavailable, gives a non-empty
// failure text and leaves the folder absent.
TEST_F(DataFolderLockTest, AMissingFolderHasNoLockToTake) {
    DataFolderLock lock(folder_ / "missing" / "kelvaro.lock");
    EXPECT_EQ(lock.tryLock(), Outcome::Unavailable);
    EXPECT_FALSE(lock.failure().empty());
    EXPECT_FALSE(fs::exists(folder_ / "missing"));
}

// Whatever stands in the file's place, nobody waits on it.
TEST_F(DataFolderLockTest, APipeInTheFilesPlaceKeepsNobodyWaiting) {
    // A FIFO's blocking open waits for a peer. This test finishing shows that tryLock does not
    // wait, and that locking still works on such a file while the holder text reads as empty.
    ASSERT_EQ(::mkfifo(lockFile().c_str(), 0600), 0);
    DataFolderLock first(lockFile());
    ASSERT_EQ(first.tryLock(), Outcome::Held);
    DataFolderLock second(lockFile());
    EXPECT_EQ(second.tryLock(), Outcome::TakenElsewhere);
    EXPECT_EQ(second.holder(), "");
}

// holder() is called here without any tryLock. Only the first line of the file is returned, and a
// line holding an escape character yields an empty string rather than a cleaned copy.
TEST_F(DataFolderLockTest, WhatTheFileSaysIsRepeatedOnlyAsPlainText) {
    writeBytes(lockFile(), "process 12 of bob on box\nmore\n");
    DataFolderLock plain(lockFile());
    EXPECT_EQ(plain.holder(), "process 12 of bob on box");
    writeBytes(lockFile(), "process 12\x1b[2J of bob\n");
    DataFolderLock escape(lockFile());
    EXPECT_EQ(escape.holder(), "");
}

} // namespace
} // namespace kelvaro
