// SPDX-License-Identifier: GPL-3.0-or-later
// The appointments page over a store of 5,000 appointments (500 series): painting the week
// view as the page shows it, and turning to another week (the expansion it then needs).
// Wall time, as the user waits for the paint too.

#include "core/schedule/appointment_store.h"
#include "core/shell/clock.h"
#include "schedule_data.h"
#include "support/temp_folder.h"
#include "ui/schedule/schedule_page.h"
#include "ui/schedule/schedule_view.h"
#include "ui/shell/message_service.h"

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace kelvaro;

class StillClock final : public Clock {
public:
    LocalDateTime now() const override { return {2025, 6, 18, 10, 0, 0}; }
};

class QuietMessages final : public MessageService {
public:
    void showError(const QString&) override {}
    void showInformation(const QString&) override {}
};

struct Page {
    testing::TempFolder folder;
    AppointmentStore store{folder / "sched.db"};
    StillClock clock;
    QuietMessages messages;
    std::unique_ptr<SchedulePage> page;

    Page() {
        store.load();
        store.importAppointments(bench::fiveThousand());
        page = std::make_unique<SchedulePage>(store, messages, clock);
        page->resize(737, 579);
        page->appointmentsLoaded();
        page->settingScheduleClick();
    }
};

Page& page() {
    static Page made;
    return made;
}

void BM_PaintWeekView(benchmark::State& state) {
    ScheduleView* view = page().page->view();
    QImage target(view->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        view->render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_PaintWeekView)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PaintWholePage(benchmark::State& state) {
    SchedulePage* shown = page().page.get();
    QImage target(shown->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        shown->render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
}
BENCHMARK(BM_PaintWholePage)->Unit(benchmark::kMillisecond)->UseRealTime();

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
