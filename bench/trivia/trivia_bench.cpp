// SPDX-License-Identifier: GPL-3.0-or-later
// The day log and the trivia file at sizes far beyond daily use: closing a day with
// 100,000 records against an archive of 1,000,000, and a 10,000-row trivia list.
#include "core/trivia/day_log.h"
#include "core/trivia/trivia_list.h"
#include "support/temp_folder.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using kelvaro::CodePage;
using kelvaro::LocalDateTime;

const LocalDateTime kNow{2024, 3, 5, 9, 0, 0};

using Folder = kelvaro::testing::TempFolder;

// Written and flushed to the disk, so that the measured run does not pay for the set-up's
// unwritten pages when it syncs its own writes.
void write(const fs::path& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::fsync(fd) != 0)
        std::abort();
    ::close(fd);
}

// count records; every todayEvery-th one is of kNow's day, the others of the day before.
std::string dayLog(int count, int todayEvery) {
    std::string text;
    text.reserve(static_cast<std::size_t>(count) * 48);
    for (int i = 0; i < count; ++i) {
        const bool today = todayEvery > 0 && i % todayEvery == 0;
        text += kelvaro::formatDayRecord(
            i % 3 ? '#' : '@',
            LocalDateTime{2024, 3, today ? 5 : 4, i / 3600 % 24, i / 60 % 60, i % 60},
            "errand number " + std::to_string(i) + " a/b");
        text += "\r\n";
    }
    return text;
}

// Args: records in done.lst, records in alldone.lst, one of how many records is today's.
void BM_CloseDay(benchmark::State& state) {
    Folder folder;
    const std::string current =
        dayLog(static_cast<int>(state.range(0)), static_cast<int>(state.range(2)));
    const std::string archive = dayLog(static_cast<int>(state.range(1)), 0);
    const CodePage codePage;
    for (auto _ : state) {
        state.PauseTiming();
        write(folder / "done.lst", current);
        write(folder / "alldone.lst", archive);
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            kelvaro::closeDay(folder / "done.lst", folder / "alldone.lst", kNow, codePage));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CloseDay)
    ->ArgNames({"done", "alldone", "todayEvery"})
    ->Args({100'000, 1'000'000, 2})
    ->Args({100'000, 0, 2})
    ->Args({10'000, 1'000'000, 2})
    ->Args({100'000, 1'000'000, 1})
    ->Unit(benchmark::kMillisecond);

// A run that died after appending is completed: every moved record is found at the end of
// a 1,000,000-record archive.
void BM_CloseDayResumed(benchmark::State& state) {
    Folder folder;
    const int count = static_cast<int>(state.range(0));
    const std::string current = dayLog(count, 0);
    const std::string archive = dayLog(1'000'000, 0) + current;
    const CodePage codePage;
    for (auto _ : state) {
        state.PauseTiming();
        write(folder / "done.lst", current);
        write(folder / "alldone.lst", archive);
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            kelvaro::closeDay(folder / "done.lst", folder / "alldone.lst", kNow, codePage));
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CloseDayResumed)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// Load the list, tick one row in ten, commit (which writes and reloads the list).
void BM_LoadAndCommitTrivia(benchmark::State& state) {
    Folder folder;
    const int rows = static_cast<int>(state.range(0));
    std::string todo;
    for (int i = 0; i < rows; ++i)
        todo += "trivia row number " + std::to_string(i) + "\r\n";
    const CodePage codePage(state.range(1) ? "GBK" : "UTF-8");
    for (auto _ : state) {
        state.PauseTiming();
        write(folder / "todo.lst", todo);
        write(folder / "done.lst", "");
        state.ResumeTiming();
        kelvaro::TriviaList list;
        list.loadTrivia(folder / "todo.lst", codePage);
        for (std::size_t i = 0; i < list.size(); i += 10)
            list.setTicked(i, true);
        list.commitTrivia(folder / "done.lst", kNow, codePage);
        benchmark::DoNotOptimize(list.size());
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_LoadAndCommitTrivia)
    ->ArgNames({"rows", "gbk"})
    ->Args({10'000, 0})
    ->Args({10'000, 1})
    ->Args({100'000, 0})
    ->Unit(benchmark::kMillisecond);

} // namespace
