// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/error.h"
#include "core/review/recent_weeks.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using namespace std::chrono;
using testing::TempFolder;
using testing::writeBytes;

// Sunday 13 December 2026: its week began on Monday 7 December.
const LocalDateTime now{2026, 12, 13, 20, 0, 0};

// Builds one record line: the kind mark, the date as YYYY-MM-DD, a fixed 10:00:00 time, slashes
// between, then the text and CRLF.
std::string record(char kind, sys_days day, const std::string& text = "x") {
    const year_month_day date{day};
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d-%02u-%02u/10:00:00/", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()));
    return std::string(1, kind) + stamp + text + "\r\n";
}

class RecentWeeks : public ::testing::Test {
protected:
    std::vector<WeekCounts> weeks() const { return recentWeeks(archive, dayLog, now); }

    TempFolder folder;
    std::filesystem::path archive = folder / "alldone.lst";
    std::filesystem::path dayLog = folder / "done.lst";
};

TEST_F(RecentWeeks, CountEachRecordInItsMondayToSundayWeek) {
    const sys_days today{2026y / December / 13d};
    // The 18 October record falls before the first counted week, and the two unreadable lines are
    // skipped without an error.
    writeBytes(archive, record('#', sys_days{2026y / October / 18d}) +     // before the first week
                            record('#', sys_days{2026y / October / 19d}) + // its Monday
                            record('@', sys_days{2026y / October / 25d}) + // its Sunday
                            record('#', sys_days{2026y / November / 30d}) +
                            "not a record\r\n#2026-13-45/10:00:00/unreadable\r\n" +
                            record('@', today - days{1}));
    writeBytes(dayLog, record('#', today) + record('#', today) + record('@', today));
    const std::vector<WeekCounts> got = weeks();
    // Eight weeks are returned, oldest first, the last being the week that contains now.
    ASSERT_EQ(got.size(), 8u);
    EXPECT_EQ(got.front().monday, 2026y / October / 19d);
    EXPECT_EQ(got.back().monday, 2026y / December / 7d);
    EXPECT_EQ(got[0].counts, (ReviewCounts{1, 1}));
    EXPECT_EQ(got[6].counts, (ReviewCounts{1, 0})); // 30 November
    // Yesterday's archived job and today's log, two trivia and one job, add up to two and two.
    EXPECT_EQ(got[7].counts, (ReviewCounts{2, 2})); // yesterday archived, today in the log
    for (int i = 1; i < 6; ++i)
        EXPECT_EQ(got[static_cast<std::size_t>(i)].counts, (ReviewCounts{})) << i;
}

// Years of archive: only a tail is read, and the counts are those of reading it all.
TEST_F(RecentWeeks, ALargeArchiveCountsTheSameAsAWholeReading) {
    std::string bytes;
    ReviewCounts lastWeek;
    // Each day gets twelve records, every fourth a job, so a full week holds 63 trivia and 21
    // jobs; days stop before 13 December, so the last week covers Monday 7 to Saturday 12 and
    // lastWeek counts just those.
    for (sys_days day{2010y / January / 1d}; day < sys_days{2026y / December / 13d}; day += days{1})
        for (int i = 0; i < 12; ++i) {
            const char kind = i % 4 == 0 ? '@' : '#';
            bytes += record(kind, day, std::string(static_cast<std::size_t>(20 + i), 'r'));
            if (day >= sys_days{2026y / December / 7d})
                ++(kind == '#' ? lastWeek.trivia : lastWeek.jobs);
        }
    writeBytes(archive, bytes);
    // The day log is empty, so only the archive feeds the counts.
    writeBytes(dayLog, "");
    const std::vector<WeekCounts> got = weeks();
    EXPECT_EQ(got.back().counts, lastWeek);
    for (std::size_t i = 0; i + 1 < got.size(); ++i)
        EXPECT_EQ(got[i].counts, (ReviewCounts{63, 21})) << i;
}

TEST_F(RecentWeeks, MissingFilesAreErrors) {
    writeBytes(dayLog, "");
    // The archive is missing first, then the day log; either one alone raises Error.
    EXPECT_THROW(weeks(), Error);
    writeBytes(archive, "");
    std::filesystem::remove(dayLog);
    EXPECT_THROW(weeks(), Error);
}

} // namespace
} // namespace kelvaro
