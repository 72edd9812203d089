#include "core/error.h"
#include "core/jobs/job_commit.h"
#include "core/jobs/jobs_document.h"
#include "jobs_test_files.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>

namespace kelvaro {
namespace {

using testing::documentOutline;
using testing::job;
using testing::JobsFolder;
using testing::readBytes;
using testing::writeBytes;

const LocalDateTime tenOClock{2024, 5, 1, 10, 0, 0};
const CodePage utf8("UTF-8");

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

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

// A record that cannot be written stops the commit at its job: the jobs logged before it
// are gone, it and the later ones stay finished, and nothing is logged twice afterwards.
TEST(CommitDoneJobs, ARecordThatCannotBeWrittenStopsTheCommitAtItsJob) {
    JobsFolder files(job("Erste", "done=\"True\"") + job("市场", "done=\"True\"") +
                     job("Last", "done=\"True\""));
    JobsDocument document(files.jobsFile);
    const CodePage latin1("ISO-8859-1");
    EXPECT_THROW(commitDoneJobs(document, files.dayLog, tenOClock, latin1), Error);
    EXPECT_EQ(readBytes(files.dayLog), "@2024-05-01/10:00:00/Last\r\n");
    EXPECT_EQ(documentOutline(document), (std::vector<std::string>{"Erste", "市场"}));
    JobsDocument onDisk(files.jobsFile);
    EXPECT_EQ(documentOutline(onDisk), (std::vector<std::string>{"Erste", "市场"}));

    // Renamed meanwhile, the rest goes through once each.
    document.root().job(1).setName("Market");
    commitDoneJobs(document, files.dayLog, {2024, 5, 1, 11, 0, 0}, latin1);
    EXPECT_EQ(readBytes(files.dayLog), "@2024-05-01/10:00:00/Last\r\n"
                                       "@2024-05-01/11:00:00/Market\r\n"
                                       "@2024-05-01/11:00:00/Erste\r\n");
}

// The program killed before any write of a commit: at the next start the commit runs again
// from the files and every finished job ends up logged exactly once.
struct Killed {};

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
