// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/calendar/lunar_calendar.h"
#include "core/calendar/reminders.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>

namespace {

using namespace kelvaro;

// Every solar day of the range, 1900-01-31 to 2050-01-22.
std::vector<CalendarDate> wholeRange() {
    using namespace std::chrono;
    // One date per day, both ends included, with the last three fields set to 0, 0 and false.
    std::vector<CalendarDate> dates;
    for (sys_days d = sys_days{year{1900} / January / 31}; d <= sys_days{year{2050} / January / 22};
         d += days{1}) {
        const year_month_day ymd{d};
        dates.push_back(CalendarDate{
            static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day())), 0, 0, false});
    }
    return dates;
}

void solarToLunarWholeRange(benchmark::State& state) {
    // The tables are built before the conversions and outside the timed loop.
    createLunarTables();
    const std::vector<CalendarDate> dates = wholeRange();
    for (auto _ : state) {
        for (const CalendarDate& solar : dates) {
            CalendarDate lunar;
            // Both the result and the output date are kept, so the conversion cannot be dropped as
            // unused.
            benchmark::DoNotOptimize(solarToLunar(solar, lunar));
            benchmark::DoNotOptimize(lunar);
        }
    }
    // Counts one item per converted day, so the reported rate is days per second.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(dates.size()));
}
BENCHMARK(solarToLunarWholeRange)->Unit(benchmark::kMillisecond);

// Half solar, half lunar anniversaries spread over the year; the lunar ones measure the
// most since each walks the year table.
void refreshRemindersThousand(benchmark::State& state) {
    // Built before the list and the timed loop.
    createLunarTables();
    std::vector<AnuListData> list;
    for (int i = 0; i < 1000; ++i) {
        // Even `i` sets the first field true, the month runs 1 to 12 and the day 1 to 30; e.g. `i`
        // = 13 gives false, month 2, day 14.
        list.push_back(AnuListData{i % 2 == 0, i % 12 + 1, i % 30 + 1, "Anniversary"});
    }
    const LocalDateTime today{2025, 6, 15, 10, 0, 0};
    for (auto _ : state) {
        benchmark::DoNotOptimize(refreshReminders(list, today));
    }
    // One item per anniversary, 1,000 per iteration.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(refreshRemindersThousand)->Unit(benchmark::kMicrosecond);

} // namespace
