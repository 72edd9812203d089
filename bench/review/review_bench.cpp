// The reviews at sizes far beyond daily use: the Recently counts over an archive of
// 1,000,000 records and the Today counts over a day log of 10,000, each with its close of
// the day (which finds nothing to move, as on every review after the first of a day).
#include "core/shell/data_paths.h"
#include "core/shell/workspace.h"
#include "core/trivia/day_log.h"
#include "support/temp_folder.h"

#include <benchmark/benchmark.h>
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

void ReviewTodayOverTenThousandToday(benchmark::State& state) {
    Data data(0, 10'000);
    for (auto _ : state)
        benchmark::DoNotOptimize(data.workspace.reviewToday(kNow));
}
BENCHMARK(ReviewTodayOverTenThousandToday)->Unit(benchmark::kMillisecond);

} // namespace
