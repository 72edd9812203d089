// SPDX-License-Identifier: GPL-3.0-or-later
// The appointments page over a store of 5,000 appointments (500 series) against an empty
// one: from opening "Setting Schedules" to the first paint of the page (the week view and
// the month calendars beside it) and of the week view alone, then painting the week view
// again as it stands.
// Wall time, as the user waits for the paint too.

#include "core/base/clock.h"
#include "core/schedule/appointment_store.h"
#include "schedule_data.h"
#include "support/temp_folder.h"
#include "ui/base/message_service.h"
#include "ui/schedule/schedule_page.h"
#include "ui/schedule/schedule_view.h"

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
    QString chooseFileToOpen(const QString&, const QString&) override { return {}; }
    QString chooseFileToSave(const QString&, const QString&, const QString&) override { return {}; }
    void ask(const QString&, const QStringList&, std::function<void(int)>) override {}
};

// A store read once per run; the page is made afresh for every first paint.
struct Stores {
    testing::TempFolder folder;
    AppointmentStore empty{folder / "empty.db"};
    AppointmentStore large{folder / "large.db"};
    StillClock clock;
    QuietMessages messages;

    Stores() {
        empty.load();
        large.load();
        large.importAppointments(bench::fiveThousand());
    }
    AppointmentStore& store(bool full) { return full ? large : empty; }
};

Stores& stores() {
    static Stores made;
    return made;
}

std::unique_ptr<SchedulePage> openSettingSchedules(AppointmentStore& store) {
    auto page = std::make_unique<SchedulePage>(store, stores().messages, stores().clock);
    page->resize(737, 579);
    page->appointmentsLoaded();
    page->settingScheduleClick();
    return page;
}

// Argument 0: the empty store; 1: 5,000 appointments with 500 series.
void BM_FirstPaintOfSettingSchedules(benchmark::State& state) {
    AppointmentStore& store = stores().store(state.range(0) != 0);
    QImage target(QSize(737, 579), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        const auto page = openSettingSchedules(store);
        page->render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    state.SetLabel(state.range(0) != 0 ? "5,000 appointments" : "empty store");
}
BENCHMARK(BM_FirstPaintOfSettingSchedules)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same, the week view alone: what the month calendars beside it add is left out.
void BM_FirstPaintOfTheWeekView(benchmark::State& state) {
    AppointmentStore& store = stores().store(state.range(0) != 0);
    QImage target(QSize(737, 579), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        const auto page = openSettingSchedules(store);
        page->view()->render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    state.SetLabel(state.range(0) != 0 ? "5,000 appointments" : "empty store");
}
BENCHMARK(BM_FirstPaintOfTheWeekView)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A repaint of the week view already shown: no expansion belongs in it.
void BM_RepaintWeekView(benchmark::State& state) {
    AppointmentStore& store = stores().store(state.range(0) != 0);
    const auto page = openSettingSchedules(store);
    ScheduleView* view = page->view();
    QImage target(view->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        view->render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    state.SetLabel(state.range(0) != 0 ? "5,000 appointments" : "empty store");
}
BENCHMARK(BM_RepaintWeekView)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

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
