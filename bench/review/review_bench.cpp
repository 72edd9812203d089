// SPDX-License-Identifier: GPL-3.0-or-later
// The reviews at sizes far beyond daily use: the Recently counts over an archive of
// 1,000,000 records and the Today counts over a day log of 10,000, each with its close of
// the day (which finds nothing to move, as on every review after the first of a day).
#include "core/shell/data_paths.h"
#include "core/shell/workspace.h"
#include "core/trivia/day_log.h"
#include "support/temp_folder.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using kelvaro::LocalDateTime;
namespace dataPaths = kelvaro::dataPaths;

const LocalDateTime kNow{2024, 3, 5, 9, 0, 0};

// count records of the given day, every third one a job.
std::string records(int count, LocalDateTime day) {
    std::string text;
    text.reserve(static_cast<std::size_t>(count) * 48);
    for (int i = 0; i < count; ++i) {
        day.second = i % 60;
        text += kelvaro::formatDayRecord(i % 3 == 0 ? '@' : '#', day, "a finished thing");
        text += "\r\n";
    }
    return text;
}

struct Data {
    kelvaro::testing::TempFolder folder;
    kelvaro::Workspace workspace{folder.path()};

    Data(int archived, int today) {
        std::filesystem::create_directories(folder / "dat");
        kelvaro::testing::writeBytes(workspace.pathOf(dataPaths::allDone),
                                     records(archived, {2024, 3, 4, 12, 0, 0}));
        kelvaro::testing::writeBytes(workspace.pathOf(dataPaths::done), records(today, kNow));
    }
};

void ReviewRecentOverAMillionArchived(benchmark::State& state) {
    Data data(1'000'000, 10);
    for (auto _ : state)
        benchmark::DoNotOptimize(data.workspace.reviewRecent(kNow));
}
BENCHMARK(ReviewRecentOverAMillionArchived)->Unit(benchmark::kMillisecond);

// The weeks' bars read only the archive's tail: twenty years of 137 records a day, of which
// the last eight weeks are read; then the worst case, every record within those weeks.
void RecentWeeksOverAMillionArchivedInTwentyYears(benchmark::State& state) {
    Data data(0, 10);
    std::string text;
    text.reserve(1'000'000u * 48u);
    using namespace std::chrono;
    const sys_days first = sys_days{2024y / March / 5d} - days{7300};
    for (int i = 0; i < 1'000'000; ++i) {
        const year_month_day day{first + days{i / 137}};
        char line[80];
        std::snprintf(line, sizeof line, "%c%04d-%02u-%02u/12:00:00/record number %d\r\n",
                      i % 3 == 0 ? '@' : '#', int(day.year()), unsigned(day.month()),
                      unsigned(day.day()), i);
        text += line;
    }
    kelvaro::testing::writeBytes(data.workspace.pathOf(dataPaths::allDone), text);
    for (auto _ : state)
        benchmark::DoNotOptimize(data.workspace.recentWeeks(kNow));
}
BENCHMARK(RecentWeeksOverAMillionArchivedInTwentyYears)->Unit(benchmark::kMillisecond);

void RecentWeeksOverAMillionArchivedAllRecent(benchmark::State& state) {
    Data data(1'000'000, 10);
    for (auto _ : state)
        benchmark::DoNotOptimize(data.workspace.recentWeeks(kNow));
}
BENCHMARK(RecentWeeksOverAMillionArchivedAllRecent)->Unit(benchmark::kMillisecond);

void ReviewTodayOverTenThousandToday(benchmark::State& state) {
    Data data(0, 10'000);
    for (auto _ : state)
        benchmark::DoNotOptimize(data.workspace.reviewToday(kNow));
}
BENCHMARK(ReviewTodayOverTenThousandToday)->Unit(benchmark::kMillisecond);

} // namespace
