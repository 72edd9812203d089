// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/error.h"
#include "core/shell/data_paths.h"
#include "core/shell/workspace.h"
#include "support/temp_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using ::testing::ElementsAre;
using testing::readBytes;
using testing::TempFolder;
using testing::writeBytes;

// Tuesday 5 March 2024 at 9:30, so the day log's 4 March records count as past and its 5 March
// records as today.
const LocalDateTime kNow{2024, 3, 5, 9, 30, 0};

// A day log with records of yesterday and of today, and an archive of older ones.
class ReviewWorkspace : public ::testing::Test {
protected:
    ReviewWorkspace() {
        std::filesystem::create_directories(folder / "dat/fortune");
        writeBytes(workspace.pathOf(dataPaths::done), "#2024-03-04/23:59:59/late trivia\r\n"
                                                      "@2024-03-04/22:00:00/late job\r\n"
                                                      "#2024-03-05/08:00:00/today's trivia\r\n"
                                                      "@2024-03-05/08:10:00/today's job\r\n"
                                                      "@2024-03-05/08:20:00/another job\r\n");
        writeBytes(workspace.pathOf(dataPaths::allDone), "#2024-03-01/10:00:00/old trivia\r\n");
    }

    TempFolder folder;
    Workspace workspace{folder.path()};
};

TEST_F(ReviewWorkspace, TodayCountsOnlyTodayAfterClosingTheDay) {
    // Today holds one trivia and two jobs; the 4 March records are appended to the archive after
    // its old record, in the order the log held them and not by time.
    EXPECT_EQ(workspace.reviewToday(kNow), (ReviewCounts{1, 2}));
    EXPECT_EQ(readBytes(workspace.pathOf(dataPaths::allDone)),
              "#2024-03-01/10:00:00/old trivia\r\n"
              "#2024-03-04/23:59:59/late trivia\r\n"
              "@2024-03-04/22:00:00/late job\r\n");
}

TEST_F(ReviewWorkspace, RecentlyCountsThePastWithoutToday) {
    // Past counts are the archive's old trivia plus the 4 March trivia and job, with today's three
    // records left out.
    EXPECT_EQ(workspace.reviewRecent(kNow), (ReviewCounts{2, 1}));
    // A second look on the same day moves nothing and counts the same.
    EXPECT_EQ(workspace.reviewRecent(kNow), (ReviewCounts{2, 1}));
    EXPECT_EQ(workspace.reviewToday(kNow), (ReviewCounts{1, 2}));
}

TEST_F(ReviewWorkspace, AMissingDayLogStopsTheReview) {
    std::filesystem::remove(workspace.pathOf(dataPaths::done));
    // Without a day log both reviews raise Error instead of counting zero.
    EXPECT_THROW(workspace.reviewToday(kNow), Error);
    EXPECT_THROW(workspace.reviewRecent(kNow), Error);
}

TEST_F(ReviewWorkspace, TheSayingFollowsTheDayOfTheYear) {
    writeBytes(workspace.pathOf(dataPaths::sayings), "\r\nzero\r\n\r\none\r\n\r\ntwo\r\n");
    // 5 March 2024 is day 65 of a leap year; 65 mod 3 = 2.
    EXPECT_THAT(workspace.sayingOfTheDay(kNow), ElementsAre("two"));
    // 1 January is day 1, and 1 mod 3 = 1 picks the second of the three sayings.
    EXPECT_THAT(workspace.sayingOfTheDay({2024, 1, 1}), ElementsAre("one"));
}

} // namespace
} // namespace kelvaro
