// SPDX-License-Identifier: GPL-3.0-or-later
// A day close cut at any point, then the commits that follow it in a running program (a job
// ticked and committed by Refresh, a trivia commit), then a start: every record stands in the
// day log or the archive exactly once.

#include "core/base/error.h"
#include "core/jobs/job_commit.h"
#include "core/jobs/jobs_document.h"
#include "core/text/commit_journal.h"
#include "core/trivia/day_log.h"
#include "core/trivia/trivia_list.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace kelvaro {
namespace {

namespace fs = std::filesystem;
using testing::FileSizeLimit;
using testing::occurrences;
using testing::readBytes;
using testing::runCutAtFileSize;
using testing::TempFolder;
using testing::writeBytes;

struct Killed {};

enum class Cut {
    InsideTheAppend,      // killed while the archive grows (bytesWritten of the block)
    AfterTheAppend,       // killed before the day log is replaced
    FullDiskAtTheList,    // the day log's replacement fails; the program goes on
    BeforeTheJournalGoes, // killed after the day log was replaced
};

struct CutCase {
    const char* name;
    Cut cut;
    std::size_t bytesWritten = 0;
};

class CutDayClose : public ::testing::TestWithParam<CutCase> {
protected:
    TempFolder folder;
    fs::path done = folder / "done.lst";
    fs::path allDone = folder / "alldone.lst";
    fs::path todo = folder / "todo.lst";
    fs::path jobs = folder / "JOBS.xml";
    CodePage utf8{"UTF-8"};
    std::string oldArchive;

    static constexpr LocalDateTime closeMoment{2024, 3, 5, 9, 0, 0};

    void SetUp() override {
        for (int i = 0; i < 100; ++i)
            oldArchive += "#2024-02-01/10:00:00/archived long ago\r\n";
        writeBytes(allDone, oldArchive);
        writeBytes(done, "#2024-03-04/10:00:00/a\r\n#2024-03-04/11:00:00/b\r\n"
                         "@2024-03-04/12:00:00/c\r\n#2024-03-05/08:00:00/d\r\n");
        // Ticked and saved before the close: committed at the next Refresh.
        writeBytes(jobs, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TovinJobs>"
                         "<Job name=\"Mend the bike\" done=\"True\"/>"
                         "<Job name=\"Paint the door\" done=\"False\"/></TovinJobs>\r\n");
        writeBytes(todo, "post the letter\r\nwater the plants\r\n");
    }

    // The close as the case cuts it; what it held in memory is gone afterwards.
    void cutTheClose() {
        const CutCase& c = GetParam();
        switch (c.cut) {
        case Cut::InsideTheAppend:
            ASSERT_TRUE(runCutAtFileSize(oldArchive.size() + c.bytesWritten, [&] {
                closeDay(done, allDone, closeMoment, utf8);
            })) << "not cut";
            break;
        case Cut::AfterTheAppend:
            EXPECT_THROW(closeDay(done, allDone, closeMoment, utf8, [] { throw Killed{}; }),
                         Killed);
            break;
        case Cut::FullDiskAtTheList: {
            std::optional<FileSizeLimit> full;
            EXPECT_THROW(closeDay(done, allDone, closeMoment, utf8, [&] { full.emplace(8); }),
                         Error);
            break; // the space is freed again
        }
        case Cut::BeforeTheJournalGoes: {
            const fs::path journal = commitJournalOf(done);
            const fs::path kept = folder / "journal.kept";
            closeDay(done, allDone, closeMoment, utf8, [&] { fs::copy_file(journal, kept); });
            fs::rename(kept, journal);
            break;
        }
        }
        ASSERT_TRUE(fs::exists(commitJournalOf(done))) << "the close was not left half done";
    }

    void commitTheJob(const LocalDateTime& now) {
        JobsDocument document(jobs);
        commitDoneJobs(document, done, now, utf8, {}, allDone);
    }

    void commitATrivia(const LocalDateTime& now) {
        TriviaList trivia;
        trivia.loadTrivia(todo, utf8);
        ASSERT_EQ(trivia.size(), 2u);
        trivia.setTicked(0, true);
        trivia.commitTrivia(done, now, utf8);
    }

    void start(const LocalDateTime& now) {
        TriviaList trivia;
        trivia.loadTrivia(todo, utf8);
        commitTheJob(now);
        closeDay(done, allDone, now, utf8);
    }

    void expectEveryRecordOnce() {
        const std::string both = readBytes(allDone) + readBytes(done);
        for (const char* record :
             {"#2024-03-04/10:00:00/a\r\n", "#2024-03-04/11:00:00/b\r\n",
              "@2024-03-04/12:00:00/c\r\n", "#2024-03-05/08:00:00/d\r\n",
              "@2024-03-05/09:10:00/Mend the bike\r\n", "#2024-03-05/09:20:00/post the letter\r\n"})
            EXPECT_EQ(occurrences(both, record), 1u) << record << " in\n" << both;
        EXPECT_EQ(occurrences(both, "/"), 2 * (100 + 6)) << both;
        EXPECT_EQ(readBytes(allDone).rfind(oldArchive, 0), 0u);
        EXPECT_EQ(readBytes(todo), "water the plants\r\n");
        EXPECT_EQ(readBytes(jobs).find("Mend the bike"), std::string::npos);
        EXPECT_FALSE(fs::exists(commitJournalOf(done)));
    }
};

TEST_P(CutDayClose, CommitsAfterItAndTheNextStartLoseAndDoubleNothing) {
    cutTheClose();
    commitTheJob({2024, 3, 5, 9, 10, 0});
    commitATrivia({2024, 3, 5, 9, 20, 0});
    start({2024, 3, 5, 9, 30, 0});
    expectEveryRecordOnce();
    // Today's records are still today's; the next day moves them all.
    EXPECT_EQ(readBytes(done), "#2024-03-05/08:00:00/d\r\n@2024-03-05/09:10:00/Mend the bike\r\n"
                               "#2024-03-05/09:20:00/post the letter\r\n");
    start({2024, 3, 6, 8, 0, 0});
    expectEveryRecordOnce();
    EXPECT_EQ(readBytes(done), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, CutDayClose,
    ::testing::Values(CutCase{"KilledBeforeTheFirstByteOfTheArchive", Cut::InsideTheAppend, 0},
                      CutCase{"KilledInsideTheSecondRecord", Cut::InsideTheAppend, 30},
                      CutCase{"KilledAfterTheAppend", Cut::AfterTheAppend},
                      CutCase{"DiskFullWhileTheDayLogIsReplaced", Cut::FullDiskAtTheList},
                      CutCase{"KilledBeforeTheJournalIsRemoved", Cut::BeforeTheJournalGoes}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kelvaro
