// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/schedule/appointment_reminders.h"
#include "core/schedule/appointment_store.h"
#include "core/schedule/occurrences.h"
#include "core/schedule/schedule_time.h"
#include "schedule_data.h"
#include "support/temp_folder.h"

#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace {

using namespace kelvaro;

using bench::fiveThousand;

// One database for every benchmark of the run.
const testing::TempFolder& folder() {
    // A function-local static: the folder is made on first use and kept until the program ends,
    // and it holds the one database that every benchmark shares.
    static const testing::TempFolder made;
    return made;
}

std::filesystem::path storeFile() {
    // The lambda runs once, on the first call, creating sched.db and importing the 5,000 generated
    // appointments. Later calls only return the path, and each benchmark opens its own store on
    // it.
    static const std::filesystem::path file = [] {
        const std::filesystem::path path = folder() / "sched.db";
        AppointmentStore store(path);
        store.load();
        store.importAppointments(fiveThousand());
        return path;
    }();
    return file;
}

void openAndLoad(benchmark::State& state) {
    const auto file = storeFile();
    for (auto _ : state) {
        // Construction and load sit inside the loop, so the time covers opening the database and
        // reading all of it.
        AppointmentStore store(file);
        store.load();
        benchmark::DoNotOptimize(store.appointments().data());
    }
}
BENCHMARK(openAndLoad)->Unit(benchmark::kMillisecond);

void expandOneWeek(benchmark::State& state) {
    // Loaded once before the loop, so only the expansion is timed.
    AppointmentStore store(storeFile());
    store.load();
    std::size_t found = 0;
    for (auto _ : state) {
        // Seven days from midnight of Monday 9 June 2025, inside the span that the generated
        // appointments cover.
        const auto week =
            occurrencesBetween(store.appointments(), LocalDateTime{2025, 6, 9, 0, 0, 0},
                               LocalDateTime{2025, 6, 16, 0, 0, 0});
        found = week.size();
        benchmark::DoNotOptimize(week.data());
    }
    // The counter holds the size of the last iteration's result.
    state.counters["occurrences"] = static_cast<double>(found);
}
BENCHMARK(expandOneWeek)->Unit(benchmark::kMillisecond);

void markMonthDays(benchmark::State& state) {
    AppointmentStore store(storeFile());
    store.load();
    for (auto _ : state)
        benchmark::DoNotOptimize(daysWithOccurrences(store.appointments(), 2025, 6));
}
BENCHMARK(markMonthDays)->Unit(benchmark::kMillisecond);

void nextReminder(benchmark::State& state) {
    AppointmentStore store(storeFile());
    store.load();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            nextReminderMoment(store.appointments(), LocalDateTime{2025, 6, 11, 10, 0, 0}));
}
BENCHMARK(nextReminder)->Unit(benchmark::kMillisecond);

void addOneAppointment(benchmark::State& state) {
    AppointmentStore store(storeFile());
    store.load();
    int n = 0;
    // The day is 1 + n % 28, so it cycles through 1 to 28 and stays valid for July. The store is
    // not reset between iterations.
    for (auto _ : state) {
        Appointment a;
        a.subject = "Added";
        a.start = LocalDateTime{2025, 7, 1 + n % 28, 9, 0, 0};
        a.end = LocalDateTime{2025, 7, 1 + n % 28, 10, 0, 0};
        ++n;
        benchmark::DoNotOptimize(store.add(a));
    }
}
BENCHMARK(addOneAppointment)->Unit(benchmark::kMillisecond);

} // namespace
