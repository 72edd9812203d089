// SPDX-License-Identifier: GPL-3.0-or-later
// The job list on a large jobs file: 10,000 jobs up to six levels deep, a third of them
// sequences, 200 places. Loading the tree (with its commit) and ranking the list is what
// start-up and Refresh cost; a tick must cost no rebuild at all.

#include "core/jobs/job_list.h"
#include "core/jobs/job_tree.h"
#include "core/jobs/job_tree_editor.h"
#include "core/jobs/jobs_document.h"
#include "core/jobs/load_job_tree.h"
#include "core/jobs/next_opening_change.h"
#include "core/places/open_place_names.h"
#include "core/places/places_document.h"
#include "core/places/places_list.h"
#include "jobs_data.h"
#include "support/temp_folder.h"

#include <benchmark/benchmark.h>

namespace {

using namespace kelvaro;

constexpr int jobCount = 10000;
constexpr int placeCount = 200;
const LocalDateTime noon{2024, 5, 1, 12, 0, 0};

const bench::JobsData& data() {
    // The generated files live in a temporary folder that is removed when the program ends.
    static const testing::TempFolder folder;
    static const bench::JobsData generated =
        bench::generateJobsData(folder.path(), jobCount, placeCount);
    return generated;
}

// The places side as start-up leaves it: the list, and the open places of the first place.
struct Places {
    PlacesDocument document{data().placesFile};
    PlacesList list;
    OpenPlaceNames open;
    Places() {
        list.load(document);
        open.recompute(document, data().currentPlace, noon);
    }
};

void BM_LoadJobTreeAndRebuildJobList(benchmark::State& state) {
    const bool placeConcerned = state.range(0) != 0;
    Places places;
    std::size_t rows = 0;
    std::size_t nodes = 0;
    for (auto _ : state) {
        JobsDocument document(data().jobsFile);
        JobTree tree;
        JobTreeEditor editor;
        loadJobTree(document, tree, editor, places.list.captions(),
                    {data().dayLog, noon, CodePage("UTF-8")});
        JobList list;
        list.rebuild(tree, {&places.list, &places.open, placeConcerned});
        rows = list.size();
        nodes = tree.nodeCount();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["nodes"] = static_cast<double>(nodes);
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_LoadJobTreeAndRebuildJobList)
    ->ArgName("placeConcerned")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

void BM_RebuildJobList(benchmark::State& state) {
    const bool placeConcerned = state.range(0) != 0;
    Places places;
    JobsDocument document(data().jobsFile);
    JobTree tree;
    JobTreeEditor editor;
    loadJobTree(document, tree, editor, {}, {data().dayLog, noon, CodePage("UTF-8")});
    JobList list;
    for (auto _ : state) {
        list.rebuild(tree, {&places.list, &places.open, placeConcerned});
        benchmark::DoNotOptimize(list.size());
    }
    state.counters["rows"] = static_cast<double>(list.size());
}
BENCHMARK(BM_RebuildJobList)
    ->ArgName("placeConcerned")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

// A tick stores "done" in its job and nothing else: no rebuild, no re-sort.
void BM_TickARow(benchmark::State& state) {
    Places places;
    JobsDocument document(data().jobsFile);
    JobTree tree;
    JobTreeEditor editor;
    loadJobTree(document, tree, editor, {}, {data().dayLog, noon, CodePage("UTF-8")});
    JobList list;
    list.rebuild(tree, {&places.list, &places.open, false});
    std::size_t row = 0;
    bool ticked = true;
    for (auto _ : state) {
        list.setTicked(row, ticked);
        row = (row + 7919) % list.size();
        ticked = !ticked;
    }
    state.counters["rows"] = static_cast<double>(list.size());
}
BENCHMARK(BM_TickARow)->Unit(benchmark::kMicrosecond);

void BM_NextOpeningChange(benchmark::State& state) {
    PlacesDocument document(data().placesFile);
    const XmlTovinPlaces root = document.root();
    for (auto _ : state)
        benchmark::DoNotOptimize(nextOpeningChange(root, data().currentPlace, noon));
}
BENCHMARK(BM_NextOpeningChange)->Unit(benchmark::kMicrosecond);

} // namespace
