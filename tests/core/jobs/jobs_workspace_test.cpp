// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/error.h"
#include "core/essay/compose_essay.h"
#include "core/shell/data_paths.h"
#include "core/shell/workspace.h"
#include "jobs_test_files.h"

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using testing::job;
using testing::readBytes;
using testing::writeBytes;

// Start-up and save as the main window runs them: the tree commits what was finished, the
// list ranks the rest, the essay takes the rows in list order with their ticks, and the save
// writes the file.
TEST(JobsWorkspace, StartUpCommitsRanksAndFeedsTheEssay) {
    testing::TempFolder folder;
    std::filesystem::create_directories(folder / "dat");
    writeBytes(folder.path() / dataPaths::jobs,
               testing::jobsXml(job("Low", "importance=\"0.2\"") + job("Done", "done=\"True\"") +
                                job("High", "importance=\"1.2\"") +
                                job("Mid", "importance=\"0.8\"")));
    writeBytes(folder.path() / dataPaths::done, "");
    Workspace workspace(folder.path());
    workspace.loadJobTree({2024, 5, 1, 10, 0, 0});
    workspace.rebuildJobList();
    workspace.jobList().setTicked(1, true);

    const EssayInput input = workspace.essayInput({2024, 5, 1, 10, 0, 0}, "2024-05-01");
    ASSERT_EQ(input.jobRows.size(), 3u);
    EXPECT_EQ(input.jobRows[0].caption, "High");
    EXPECT_EQ(input.jobRows[1].caption, "Mid");
    EXPECT_TRUE(input.jobRows[1].ticked);
    EXPECT_EQ(input.jobRows[2].caption, "Low");
    EXPECT_EQ(readBytes(folder.path() / dataPaths::done), "@2024-05-01/10:00:00/Done\r\n");

    EXPECT_TRUE(workspace.saveJobs());
    EXPECT_NE(readBytes(folder.path() / dataPaths::jobs)
                  .find("name=\"Mid\" importance=\"0.8\" done=\"True\""),
              std::string::npos);
}

// Long lists: the essay gets only the rows it looks at, and it reads exactly as it would
// from the whole lists.
TEST(JobsWorkspace, TheEssayTakesOnlyTheRowsItLooksAt) {
    testing::TempFolder folder;
    std::filesystem::create_directories(folder / "dat");
    std::string jobs;
    for (int i = 0; i < 40; ++i)
        jobs +=
            job("J" + std::to_string(i), "importance=\"" + std::to_string(1.0 - i * 0.01) + "\"");
    writeBytes(folder.path() / dataPaths::jobs, testing::jobsXml(jobs));
    writeBytes(folder.path() / dataPaths::done, "");
    std::string todo;
    for (int i = 0; i < 2000; ++i)
        todo += "errand " + std::to_string(i) + "\r\n";
    writeBytes(folder.path() / dataPaths::todo, todo);
    Workspace workspace(folder.path());
    workspace.loadTrivia();
    workspace.loadJobTree({2024, 5, 1, 10, 0, 0});
    workspace.rebuildJobList();
    workspace.trivia().setTicked(2, true);
    workspace.jobList().setTicked(20, true);

    const EssayInput input = workspace.essayInput({2024, 5, 1, 10, 0, 0}, "2024-05-01");
    EXPECT_EQ(input.jobRows.size(), essayRowsLookedAt);
    EXPECT_EQ(input.triviaRows.size(), essayRowsLookedAt);
    EssayInput whole = input;
    whole.jobRows = workspace.jobList().essayRows();
    whole.triviaRows.clear();
    for (const TriviaRow& row : workspace.trivia().rows())
        whole.triviaRows.push_back({row.caption, row.ticked});
    ASSERT_EQ(whole.triviaRows.size(), 2000u);
    EXPECT_EQ(composeEssay(input), composeEssay(whole));
}

// A commit that stops (no day log) leaves a list that matches the new tree, so a tick
// afterwards reaches a live job.
TEST(JobsWorkspace, AStoppedCommitLeavesAListOfTheNewTree) {
    testing::TempFolder folder;
    std::filesystem::create_directories(folder / "dat");
    writeBytes(folder.path() / dataPaths::jobs, testing::jobsXml(job("A") + job("B")));
    Workspace workspace(folder.path());
    workspace.loadJobTree({2024, 5, 1, 10, 0, 0}); // nothing finished needs no day log
    workspace.rebuildJobList();
    workspace.jobTree().topLevel(0)->job().setDone("True");
    EXPECT_THROW(workspace.loadJobTree({2024, 5, 1, 10, 0, 0}), Error);

    ASSERT_EQ(workspace.jobList().size(), 1u);
    EXPECT_EQ(workspace.jobList()[0].caption, "B");
    workspace.jobList().setTicked(0, true);
    EXPECT_EQ(workspace.jobsDocument().root().job(1).done(), "True");
}

} // namespace
} // namespace kelvaro
