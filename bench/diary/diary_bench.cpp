// SPDX-License-Identifier: GPL-3.0-or-later
// The diary over ten years of daily pages: the month grid painted as the page shows it (every
// day asked of the file system, its lunar day and the anniversaries looked up), a 100 KB page
// read, and a store of it. Wall time, as the user waits for the paint too.
//
//   diary_bench [Google Benchmark options]

#include "core/calendar/anniversary_list.h"
#include "core/calendar/day_notes.h"
#include "core/calendar/diary_book.h"
#include "support/temp_folder.h"
#include "ui/calendar/month_calendar.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <string>

namespace {

using namespace kelvaro;
using namespace std::chrono;

struct Diary {
    testing::TempFolder temp;
    CodePage codePage{"UTF-8"};
    DiaryBook book{temp / "diary", codePage};
    std::vector<AnuListData> anniversaries;

    Diary() {
        // Ten years of pages, every day of them.
        const sys_days first{2017y / January / 1d};
        for (sys_days day = first; day < sys_days{2027y / January / 1d}; day += days{1})
            book.storePage(year_month_day{day}, "A short page.\nWith two lines.");
        for (int i = 0; i < 500; ++i)
            anniversaries.push_back(AnuListData{i % 2 == 0, 1 + i % 12, 1 + i % 28, "a"});
        std::string page;
        while (page.size() < 100 * 1024)
            page += "今天写了很多字，一行又一行。 Many words, line after line.\n";
        book.storePage(2026y / December / 13d, page);
    }
};

Diary& diary() {
    static Diary instance;
    return instance;
}

void BM_PaintMonthGrid(benchmark::State& state) {
    Diary& data = diary();
    MonthCalendar calendar;
    calendar.resize(300, 330);
    calendar.setSelectedDate(QDate(2026, 12, 13));
    calendar.setDayLookup([&](const QDate& date) {
        const year_month_day day = year{date.year()} / month{unsigned(date.month())} /
                                   std::chrono::day{unsigned(date.day())};
        const DayNotes notes = dayNotes(day, data.anniversaries);
        return DayLook{data.book.hasPage(day), QString::fromStdString(notes.lunarCaption),
                       notes.anniversary};
    });
    QImage target(calendar.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        calendar.render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_PaintMonthGrid)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadLargePage(benchmark::State& state) {
    Diary& data = diary();
    for (auto _ : state)
        benchmark::DoNotOptimize(data.book.readPage(2026y / December / 13d));
}
BENCHMARK(BM_ReadLargePage)->Unit(benchmark::kMillisecond)->UseRealTime();

// A save with the page unchanged: read back, compared, left alone.
void BM_StoreUnchangedLargePage(benchmark::State& state) {
    Diary& data = diary();
    const std::string text = data.book.readPage(2026y / December / 13d);
    for (auto _ : state)
        benchmark::DoNotOptimize(data.book.storePage(2026y / December / 13d, text));
}
BENCHMARK(BM_StoreUnchangedLargePage)->Unit(benchmark::kMillisecond)->UseRealTime();

// A changed page: encoded and written atomically (flushed to the disk).
void BM_StoreChangedLargePage(benchmark::State& state) {
    Diary& data = diary();
    std::string text = data.book.readPage(2026y / December / 13d);
    int round = 0;
    for (auto _ : state) {
        text.back() = (++round % 2) ? 'a' : 'b';
        data.book.storePage(2026y / December / 13d, text);
    }
}
BENCHMARK(BM_StoreChangedLargePage)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
