// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/error.h"
#include "core/jobs/job_commit.h"
#include "core/jobs/jobs_document.h"
#include "jobs_test_files.h"
#include "support/file_size_limit.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>

namespace kelvaro {
namespace {

using testing::documentOutline;
using testing::job;
using testing::JobsFolder;
using testing::occurrences;
using testing::readBytes;
using testing::writeBytes;

const LocalDateTime tenOClock{2024, 5, 1, 10, 0, 0};

struct Killed {};
const CodePage utf8("UTF-8");

// Of two finished top-level jobs the later one is logged first; a job under a finished job
// leaves with it unlogged, ticked or not; the jobs file is written at once.
TEST(CommitDoneJobs, LogsFromTheLastJobAndRemovesSubJobsUnlogged) {
    JobsFolder files(
        job("A", "done=\"True\"") +
        job("Keep", "done=\"False\"",
            job("K1", "done=\"True\"") + job("K2", "done=\"False\"") + job("K3", "done=\"True\"")) +
        job("B", "done=\"True\"",
            job("Placed under", "done=\"False\"") + job("Ticked under", "done=\"True\"")));
    writeBytes(files.dayLog, "#2024-05-01/09:00:00/trivia\r\n");
    JobsDocument document(files.jobsFile);
    const JobCommitResult result = commitDoneJobs(document, files.dayLog, tenOClock, utf8);

    EXPECT_EQ(result.logged, 4u);
    EXPECT_EQ(readBytes(files.dayLog), "#2024-05-01/09:00:00/trivia\r\n"
                                       "@2024-05-01/10:00:00/B\r\n"
                                       "@2024-05-01/10:00:00/K3\r\n"
                                       "@2024-05-01/10:00:00/K1\r\n"
                                       "@2024-05-01/10:00:00/A\r\n");
    EXPECT_EQ(documentOutline(document), (std::vector<std::string>{"Keep", " K2"}));
    JobsDocument onDisk(files.jobsFile);
    EXPECT_EQ(documentOutline(onDisk), (std::vector<std::string>{"Keep", " K2"}));
    EXPECT_EQ(readBytes(files.jobsFile).find(commitRecordAttribute), std::string::npos);
}

TEST(CommitDoneJobs, NothingFinishedWritesNothing) {
    JobsFolder files(job("A", "done=\"False\""));
    const std::string before = readBytes(files.jobsFile);
    JobsDocument document(files.jobsFile);
    EXPECT_EQ(commitDoneJobs(document, files.dayLog, tenOClock, utf8).logged, 0u);
    EXPECT_EQ(readBytes(files.jobsFile), before);
    EXPECT_EQ(readBytes(files.dayLog), "");
}

// Without a day log nothing is logged and the finished jobs stay for a later commit.
TEST(CommitDoneJobs, AMissingDayLogStopsBeforeTheFirstJob) {
    JobsFolder files(job("A", "done=\"True\"") + job("B", "done=\"True\""));
    std::filesystem::remove(files.dayLog);
    const std::string before = readBytes(files.jobsFile);
    JobsDocument document(files.jobsFile);
    try {
        commitDoneJobs(document, files.dayLog, tenOClock, utf8);
        FAIL() << "the commit went on without a day log";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot append to file \"" + files.dayLog.string() + "\". File not found");
    }
    EXPECT_EQ(documentOutline(document), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(readBytes(files.jobsFile), before);

    writeBytes(files.dayLog, "");
    commitDoneJobs(document, files.dayLog, tenOClock, utf8);
    EXPECT_EQ(readBytes(files.dayLog), "@2024-05-01/10:00:00/B\r\n@2024-05-01/10:00:00/A\r\n");
}

// A job whose name the day log's code page cannot hold is opened again, shown in the tree and
// named with both files; every other finished job is logged, now and after the rename.
TEST(CommitDoneJobs, AJobTheCodePageCannotHoldIsOpenedAgainAndTheOthersAreLogged) {
    JobsFolder files(job("Erste", "done=\"True\"") + job("市场", "done=\"True\"") +
                     job("Last", "done=\"True\""));
    JobsDocument document(files.jobsFile);
    const CodePage latin1("ISO-8859-1");
    try {
        commitDoneJobs(document, files.dayLog, tenOClock, latin1);
        FAIL() << "no word of the job left out";
    } catch (const Error& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find("\"市场\""), std::string::npos) << text;
        EXPECT_NE(text.find(files.jobsFile.string()), std::string::npos) << text;
        EXPECT_NE(text.find(files.dayLog.string()), std::string::npos) << text;
    }
    EXPECT_EQ(readBytes(files.dayLog),
              "@2024-05-01/10:00:00/Last\r\n@2024-05-01/10:00:00/Erste\r\n");
    EXPECT_EQ(documentOutline(document), (std::vector<std::string>{"市场"}));
    EXPECT_EQ(document.root().job(0).done(), "False");
    JobsDocument onDisk(files.jobsFile);
    EXPECT_EQ(documentOutline(onDisk), (std::vector<std::string>{"市场"}));
    EXPECT_EQ(onDisk.root().job(0).done(), "False");
    EXPECT_EQ(readBytes(files.jobsFile).find(commitRecordAttribute), std::string::npos);

    // Renamed and ticked again, it goes through once.
    document.root().job(0).setName("Market");
    document.root().job(0).setDone("True");
    commitDoneJobs(document, files.dayLog, {2024, 5, 1, 11, 0, 0}, latin1);
    EXPECT_EQ(readBytes(files.dayLog), "@2024-05-01/10:00:00/Last\r\n@2024-05-01/10:00:00/Erste\r\n"
                                       "@2024-05-01/11:00:00/Market\r\n");
}

// A full disk while the marks are saved: nothing is logged. The retry saves the marks before
// its first append, so a kill before its last save cannot get the jobs logged twice.
TEST(CommitDoneJobs, MarksThatFailedToSaveAreOnTheDiskBeforeTheRetryAppends) {
    JobsFolder files(job("A", "done=\"True\"") + job("B", "done=\"True\""));
    const std::string before = readBytes(files.jobsFile);
    {
        JobsDocument document(files.jobsFile);
        document.root();
        {
            testing::FileSizeLimit full(before.size() + 8);
            EXPECT_THROW(commitDoneJobs(document, files.dayLog, tenOClock, utf8), Error);
        }
        EXPECT_EQ(readBytes(files.dayLog), "");
        EXPECT_EQ(readBytes(files.jobsFile), before);
        // Refresh, once there is room again; killed before the last save.
        EXPECT_THROW(commitDoneJobs(document, files.dayLog, {2024, 5, 1, 10, 1, 0}, utf8,
                                    [](JobCommitStep step, std::size_t) {
                                        if (step == JobCommitStep::SaveJobs)
                                            throw Killed{};
                                    }),
                     Killed);
    }
    JobsDocument restarted(files.jobsFile);
    commitDoneJobs(restarted, files.dayLog, {2024, 5, 1, 10, 5, 0}, utf8);
    const std::string log = readBytes(files.dayLog);
    EXPECT_EQ(occurrences(log, "/A\r\n"), 1u) << log;
    EXPECT_EQ(occurrences(log, "/B\r\n"), 1u) << log;
    EXPECT_EQ(occurrences(log, "@"), 2u) << log;
    EXPECT_EQ(restarted.root().count(), 0u);
}

// The last save of a commit fails; records are appended behind its records (a trivia commit),
// or a day close moves them to the archive; then the program is killed. The next start finds
// the records where they went and logs nothing twice.
struct AfterTheLogCase {
    const char* name;
    std::string laterRecords; // appended to the day log after the commit's records
    bool closedSince;         // the day log's records moved to the archive since
};

class FinalSaveFailed : public ::testing::TestWithParam<AfterTheLogCase> {};

TEST_P(FinalSaveFailed, TheNextStartFindsTheRecordsWhereverTheyWent) {
    JobsFolder files(job("A", "done=\"True\"") + job("Open", "done=\"False\"") +
                     job("B", "done=\"True\""));
    const std::filesystem::path archive = files.folder / "alldone.lst";
    writeBytes(archive, "#2024-04-30/10:00:00/old\r\n");
    {
        JobsDocument document(files.jobsFile);
        std::optional<testing::FileSizeLimit> full;
        EXPECT_THROW(commitDoneJobs(
                         document, files.dayLog, tenOClock, utf8,
                         [&](JobCommitStep step, std::size_t) {
                             if (step == JobCommitStep::SaveJobs)
                                 full.emplace(16);
                         },
                         archive),
                     Error);
    }
    std::string log = readBytes(files.dayLog) + GetParam().laterRecords;
    if (GetParam().closedSince) {
        writeBytes(archive, readBytes(archive) + log);
        log.clear();
    }
    writeBytes(files.dayLog, log);

    JobsDocument restarted(files.jobsFile);
    const JobCommitResult result =
        commitDoneJobs(restarted, files.dayLog, {2024, 5, 2, 9, 0, 0}, utf8, {}, archive);
    EXPECT_EQ(result.logged, 0u);
    EXPECT_EQ(result.alreadyLogged, 2u);
    const std::string both = readBytes(archive) + readBytes(files.dayLog);
    EXPECT_EQ(occurrences(both, "@2024-05-01/10:00:00/A\r\n"), 1u) << both;
    EXPECT_EQ(occurrences(both, "@2024-05-01/10:00:00/B\r\n"), 1u) << both;
    EXPECT_EQ(occurrences(both, "@"), 2u) << both;
    EXPECT_EQ(documentOutline(restarted), (std::vector<std::string>{"Open"}));
    JobsDocument onDisk(files.jobsFile);
    EXPECT_EQ(documentOutline(onDisk), (std::vector<std::string>{"Open"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FinalSaveFailed,
    ::testing::Values(AfterTheLogCase{"NothingAfterTheRecords", "", false},
                      AfterTheLogCase{"TriviaAppendedAfterThem",
                                      "#2024-05-01/10:30:00/post the letter\r\n", false},
                      AfterTheLogCase{"MovedToTheArchiveByADayClose", "", true},
                      AfterTheLogCase{"TriviaAfterThemAndAllMoved",
                                      "#2024-05-01/10:30:00/post the letter\r\n", true}),
    [](const auto& info) { return std::string(info.param.name); });

// The program killed before any write of a commit: at the next start the commit runs again
// from the files and every finished job ends up logged exactly once.

struct KillCase {
    const char* name;
    JobCommitStep step;
    std::size_t index;
};

class InterruptedCommit : public ::testing::TestWithParam<KillCase> {};

TEST_P(InterruptedCommit, EveryFinishedJobIsLoggedExactlyOnce) {
    const KillCase& c = GetParam();
    JobsFolder files(job("A", "done=\"True\"") +
                     job("Open", "done=\"False\"", job("Sub", "done=\"True\"")) +
                     job("C", "done=\"True\"", job("C1", "done=\"False\"")));
    writeBytes(files.dayLog, "#2024-05-01/09:00:00/trivia\r\n");

    bool killed = false;
    {
        JobsDocument document(files.jobsFile);
        try {
            commitDoneJobs(document, files.dayLog, tenOClock, utf8,
                           [&](JobCommitStep step, std::size_t index) {
                               if (step == c.step && index == c.index)
                                   throw Killed{};
                           });
        } catch (const Killed&) {
            killed = true;
        }
        // What was only in memory dies with the program.
    }
    ASSERT_TRUE(killed) << "the commit never reached the step";

    JobsDocument restarted(files.jobsFile);
    commitDoneJobs(restarted, files.dayLog, {2024, 5, 1, 10, 5, 0}, utf8);

    const std::string log = readBytes(files.dayLog);
    for (const char* name : {"/A\r\n", "/Sub\r\n", "/C\r\n"})
        EXPECT_EQ(occurrences(log, name), 1u) << name << " in\n" << log;
    EXPECT_EQ(occurrences(log, "@"), 3u) << log;
    EXPECT_EQ(occurrences(log, "C1"), 0u) << log;
    EXPECT_EQ(log.rfind("#2024-05-01/09:00:00/trivia\r\n", 0), 0u);
    // The records keep the order of the walk: C, Sub, A.
    EXPECT_LT(log.find("/C\r\n"), log.find("/Sub\r\n"));
    EXPECT_LT(log.find("/Sub\r\n"), log.find("/A\r\n"));

    JobsDocument onDisk(files.jobsFile);
    EXPECT_EQ(documentOutline(onDisk), (std::vector<std::string>{"Open"}));
    EXPECT_EQ(readBytes(files.jobsFile).find(commitRecordAttribute), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, InterruptedCommit,
    ::testing::Values(KillCase{"before_marking", JobCommitStep::MarkJobs, 0},
                      KillCase{"before_the_first_record", JobCommitStep::AppendRecord, 0},
                      KillCase{"after_the_first_record", JobCommitStep::AppendRecord, 1},
                      KillCase{"after_the_second_record", JobCommitStep::AppendRecord, 2},
                      KillCase{"after_the_last_record", JobCommitStep::SaveJobs, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Two finished jobs of one name logged in the same second give the same line twice; a
// commit cut short after the first still logs the second.
TEST(CommitDoneJobs, SameLinesTwiceAreToldApartAfterAnInterruption) {
    JobsFolder files(job("Water", "done=\"True\"") + job("Water", "done=\"True\""));
    {
        JobsDocument document(files.jobsFile);
        EXPECT_THROW(commitDoneJobs(document, files.dayLog, tenOClock, utf8,
                                    [](JobCommitStep step, std::size_t index) {
                                        if (step == JobCommitStep::AppendRecord && index == 1)
                                            throw Killed{};
                                    }),
                     Killed);
    }
    JobsDocument restarted(files.jobsFile);
    commitDoneJobs(restarted, files.dayLog, tenOClock, utf8);
    EXPECT_EQ(readBytes(files.dayLog),
              "@2024-05-01/10:00:00/Water\r\n@2024-05-01/10:00:00/Water\r\n");
    EXPECT_EQ(restarted.root().count(), 0u);
}

} // namespace
} // namespace kelvaro
