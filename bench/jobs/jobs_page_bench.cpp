// SPDX-License-Identifier: GPL-3.0-or-later
// The Jobs page over a large jobs file, as the user meets it: the job tree loaded from disk,
// the list ranked, and the page's view refilled and painted; then a tick by the model's
// setData (what a click on the box does) in a list of 10,000 rows, with the paint it causes.
//
//   jobs_page_bench [--data FOLDER | --write-data FOLDER] [Google Benchmark options]
//
// --write-data writes the generated files into FOLDER/dat and exits, so the comparison with
// Taskwarrior can convert the very same jobs; --data then measures over them. Without either
// the files are generated in a temporary folder. Wall time is what is reported: the paint
// and the event loop are part of what a user waits for.

#include "core/shell/workspace.h"
#include "jobs_data.h"
#include "support/temp_folder.h"
#include "ui/base/message_service.h"
#include "ui/jobs/job_list_model.h"
#include "ui/jobs/job_list_page.h"
#include "ui/jobs/job_list_view.h"

#include <QApplication>
#include <QEvent>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <string>

namespace {

using namespace kelvaro;
using Clock = std::chrono::steady_clock;

constexpr int jobCount = 10000;
constexpr int placeCount = 200;
constexpr int tickRows = 10000;
const LocalDateTime noon{2024, 5, 1, 12, 0, 0};

double secondsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// Where the data files live: a folder given on the command line, or a temporary one.
std::filesystem::path givenRoot;

const std::filesystem::path& treeRoot() {
    static std::optional<testing::TempFolder> folder;
    static const std::filesystem::path root = [] {
        if (!givenRoot.empty())
            return givenRoot;
        folder.emplace();
        std::filesystem::create_directories(folder->path() / "dat");
        bench::generateJobsData(folder->path() / "dat", jobCount, placeCount);
        return folder->path();
    }();
    return root;
}

std::string currentPlace() {
    // The generator makes the first place the one that includes others.
    return "Place 0";
}

// 10,000 top-level jobs, every one a row of the list, beside the generated places.
const std::filesystem::path& flatRoot() {
    static const testing::TempFolder folder;
    static const std::filesystem::path root = [] {
        const std::filesystem::path dat = folder.path() / "dat";
        std::filesystem::create_directories(dat);
        bench::generateJobsData(dat, 1, placeCount);
        std::ofstream out(dat / "JOBS.xml", std::ios::binary | std::ios::trunc);
        std::mt19937 random(7);
        std::uniform_int_distribution<int> tenths(0, 13);
        std::uniform_int_distribution<int> place(0, placeCount - 1);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TovinJobs>\r\n";
        for (int i = 0; i < tickRows; ++i)
            out << "  <Job name=\"Job " << i << "\" comments=\"notes for job " << i
                << "\" done=\"False\" parallel=\"True\" importance=\"" << tenths(random) / 10.0
                << "\" difficulty=\"" << tenths(random) / 10.0 << "\" place=\"Place "
                << place(random) << "\" />\r\n";
        out << "</TovinJobs>\r\n";
        return folder.path();
    }();
    return root;
}

class SilentMessages final : public MessageService {
public:
    void showError(const QString& text) override { std::cerr << text.toStdString() << '\n'; }
    void showInformation(const QString&) override {}
    QString chooseFileToOpen(const QString&, const QString&) override { return {}; }
    QString chooseFileToSave(const QString&, const QString&, const QString&) override { return {}; }
    void ask(const QString&, const QStringList&, std::function<void(int)>) override {}
};

// Counts the paints of the list's viewport, so a figure that includes no paint is caught
// rather than reported.
class PaintCounter final : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// The Jobs page over a workspace in `root`, shown at a usual size with the places loaded and
// the place choice set; the jobs file is not read yet.
struct ShownPage {
    Workspace workspace;
    SilentMessages messages;
    JobListPage page{workspace, messages};
    PaintCounter counter;

    ShownPage(const std::filesystem::path& root, bool placeConcerned) : workspace(root) {
        workspace.applyCodePage();
        workspace.loadPlaces();
        workspace.placeChoice().current = currentPlace();
        workspace.placeChoice().placeConcerned = placeConcerned;
        workspace.openPlaceNames().recompute(workspace.placesDocument(), currentPlace(), noon);
        page.tasksListView()->viewport()->installEventFilter(&counter);
        page.resize(640, 720);
        page.show();
        settle();
    }

    static void settle() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
};

// LoadJobTree (the jobs file read and parsed, as at start-up), RebuildJobList, and the
// view's refill: the model reset, the view's layout and the paint of the visible rows.
void BM_JobsPageLoadRebuildRefill(benchmark::State& state) {
    const bool placeConcerned = state.range(0) != 0;
    double load = 0;
    double rebuild = 0;
    double refill = 0;
    int rows = 0;
    for (auto _ : state) {
        ShownPage shown(treeRoot(), placeConcerned);
        const int paintsBefore = shown.counter.paints;

        const auto start = Clock::now();
        shown.workspace.loadJobTree(noon);
        const auto loaded = Clock::now();
        Clock::time_point rebuildStart;
        Clock::time_point rebuilt;
        shown.page.model()->rebuilt([&] {
            rebuildStart = Clock::now();
            shown.workspace.rebuildJobList();
            rebuilt = Clock::now();
        });
        ShownPage::settle();
        const auto end = Clock::now();

        if (shown.counter.paints == paintsBefore) {
            state.SkipWithError("the refill painted nothing");
            break;
        }
        load += secondsBetween(start, loaded);
        rebuild += secondsBetween(rebuildStart, rebuilt);
        refill += secondsBetween(loaded, end) - secondsBetween(rebuildStart, rebuilt);
        rows = shown.page.model()->rowCount();
        state.SetIterationTime(secondsBetween(start, end));
    }
    const auto perIteration = benchmark::Counter::kAvgIterations;
    state.counters["load_ms"] = benchmark::Counter(load * 1e3, perIteration);
    state.counters["rebuild_ms"] = benchmark::Counter(rebuild * 1e3, perIteration);
    state.counters["refill_ms"] = benchmark::Counter(refill * 1e3, perIteration);
    state.counters["rows"] = rows;
}
BENCHMARK(BM_JobsPageLoadRebuildRefill)
    ->ArgName("placeConcerned")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// "Refresh" on the page: the document is in memory already, so only the tree, the list and
// the view are made anew.
void BM_JobsPageRefresh(benchmark::State& state) {
    ShownPage shown(treeRoot(), state.range(0) != 0);
    shown.workspace.loadJobTree(noon);
    for (auto _ : state) {
        shown.page.cleanUpTasksBtnClick();
        ShownPage::settle();
    }
    state.counters["rows"] = shown.page.model()->rowCount();
}
BENCHMARK(BM_JobsPageRefresh)
    ->ArgName("placeConcerned")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

// A click on a row's box: setData stores the tick in its job and repaints that row; no row
// moves and nothing is rebuilt. The row is scrolled into view beforehand, untimed, as a
// clicked row always is.
// Made once for every row position, and gone before the application is.
std::unique_ptr<ShownPage> tickPage;

void BM_TickThroughSetData(benchmark::State& state) {
    if (!tickPage) {
        tickPage = std::make_unique<ShownPage>(flatRoot(), false);
        tickPage->workspace.loadJobTree(noon);
        tickPage->page.rebuildJobList();
        ShownPage::settle();
    }
    ShownPage& shown = *tickPage;
    JobListModel& model = *shown.page.model();
    if (model.rowCount() != tickRows) {
        state.SkipWithError("the list does not hold 10,000 rows");
        return;
    }
    const int row = static_cast<int>(state.range(0) * (tickRows - 1) / 100);
    const QModelIndex box = model.index(row, 0);
    int paints = 0;
    for (auto _ : state) {
        shown.page.tasksListView()->scrollTo(box);
        ShownPage::settle();
        const bool ticked =
            model.data(box, Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
        const int paintsBefore = shown.counter.paints;

        const auto start = Clock::now();
        model.setData(box, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        ShownPage::settle();
        const auto end = Clock::now();

        const bool tickedNow =
            model.data(box, Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
        if (tickedNow == ticked || shown.counter.paints == paintsBefore) {
            state.SkipWithError("the tick was not stored or not painted");
            break;
        }
        paints += shown.counter.paints - paintsBefore;
        state.SetIterationTime(secondsBetween(start, end));
    }
    state.counters["rows"] = model.rowCount();
    state.counters["paints"] = benchmark::Counter(paints, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TickThroughSetData)
    ->ArgName("rowPercent")
    ->Arg(0)
    ->Arg(50)
    ->Arg(100)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Takes this program's own options out of argv; returns false when it is to exit at once.
bool takeOwnOptions(int& argc, char** argv, int& exitCode) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const bool write = std::strcmp(argv[i], "--write-data") == 0;
        if ((write || std::strcmp(argv[i], "--data") == 0) && i + 1 < argc) {
            givenRoot = std::filesystem::absolute(argv[++i]);
            if (write) {
                std::filesystem::create_directories(givenRoot / "dat");
                bench::generateJobsData(givenRoot / "dat", jobCount, placeCount);
                exitCode = 0;
                return false;
            }
            continue;
        }
        argv[kept++] = argv[i];
    }
    argc = kept;
    return true;
}

// The offscreen platform warns at every window shown that it cannot pass size hints on;
// that says nothing about the page and would bury the figures.
void quietOffscreen(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message.contains(QLatin1String("propagateSizeHints")))
        return;
    std::cerr << qFormatLogMessage(type, context, message).toStdString() << '\n';
}

} // namespace

int main(int argc, char** argv) {
    int exitCode = 0;
    if (!takeOwnOptions(argc, argv, exitCode))
        return exitCode;
    // Headless unless told otherwise: the figures are about our code, not a display server.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietOffscreen);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    tickPage.reset();
    benchmark::Shutdown();
    return 0;
}
