// SPDX-License-Identifier: GPL-3.0-or-later
// Loading the places file and computing the here list and the open places for a large file:
// 5,000 places with 20,000 inclusions, every place reachable from the first.

#include "core/places/here_places.h"
#include "core/places/open_place_names.h"
#include "core/places/place_index.h"
#include "core/places/places_document.h"
#include "core/places/places_list.h"
#include "support/temp_folder.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Together with inclusionsPerPlace this gives 5,000 places and 20,000 inclusions, and the modulo
// below keeps every inclusion target within this count.
constexpr int placeCount = 5000;
constexpr int inclusionsPerPlace = 4;

// Both the Place elements and the IncPlace targets are written with this, so every inclusion names
// a place that exists in the file.
std::string placeName(int i) {
    return "Place " + std::to_string(i);
}

// Built on the first call and shared by all three benchmarks. The folder is declared before the
// path, so it already exists when the lambda writes into it, and static locals are destroyed in
// the reverse order.
const std::filesystem::path& placesFile() {
    // The generated file lives in a temporary folder that is removed when the program ends.
    static const kelvaro::testing::TempFolder folder;
    static const std::filesystem::path path = [] {
        const std::filesystem::path file = folder / "PLACES.xml";
        std::ofstream out(file, std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TovinPlaces Version=\"1.1\">\r\n";
        for (int i = 0; i < placeCount; ++i) {
            out << "  <Place Name=\"" << placeName(i) << "\" Comments=\"note " << i << "\">\r\n";
            // Each place gets seven opening entries, one per day. Every third place (i % 3 == 0,
            // e.g. place 3) opens 20:00 to 6:30, across midnight, and the rest open 8:00 to 18:30.
            for (int d = 1; d <= 7; ++d)
                out << "    <Open Day=\"" << d << "\" OpenHour=\"" << (i % 3 == 0 ? 20 : 8)
                    << "\" OpenMinute=\"0\" CloseHour=\"" << (i % 3 == 0 ? 6 : 18)
                    << "\" CloseMinute=\"30\" />\r\n";
            out << "    <IncPlaces>\r\n";
            // The first target, (i + 1) % placeCount, links each place to the next, so the chain
            // 0, 1, ..., 4999 reaches every place from Place 0. For i = 4999 it wraps to 0. The
            // other three spread the links with different strides.
            const int targets[inclusionsPerPlace] = {(i + 1) % placeCount, (i * 7 + 3) % placeCount,
                                                     (i * 13 + 5) % placeCount,
                                                     (i * 31 + 17) % placeCount};
            for (int t : targets)
                out << "      <IncPlace Name=\"" << placeName(t) << "\" />\r\n";
            out << "    </IncPlaces>\r\n  </Place>\r\n";
        }
        out << "</TovinPlaces>\r\n";
        return file;
    }();
    return path;
}

void BM_LoadPlacesList(benchmark::State& state) {
    for (auto _ : state) {
        // The document and the list are made inside the loop, so each iteration times reading and
        // parsing the file as well as the load.
        kelvaro::PlacesDocument document(placesFile());
        kelvaro::PlacesList list;
        list.load(document);
        benchmark::DoNotOptimize(list.size());
    }
}
BENCHMARK(BM_LoadPlacesList)->Unit(benchmark::kMillisecond);

void BM_CollectHerePlaces(benchmark::State& state) {
    // The document is parsed once, outside the loop, so only the collection from Place 0 is timed.
    kelvaro::PlacesDocument document(placesFile());
    const kelvaro::XmlTovinPlaces root = document.root();
    std::size_t here = 0;
    for (auto _ : state) {
        here = kelvaro::collectHerePlaces(root, placeName(0)).size();
        benchmark::DoNotOptimize(here);
    }
    // Reports the count from the last iteration.
    state.counters["here"] = static_cast<double>(here);
}
BENCHMARK(BM_CollectHerePlaces)->Unit(benchmark::kMillisecond);

void BM_OpenPlaceNames(benchmark::State& state) {
    kelvaro::PlacesDocument document(placesFile());
    // One object is reused, and recompute is called on it in every iteration.
    kelvaro::OpenPlaceNames open;
    for (auto _ : state) {
        // Noon on a fixed date falls inside the 8:00 to 18:30 hours written for two places in
        // three and outside the 20:00 to 6:30 hours of the rest.
        open.recompute(document, placeName(0), {2024, 1, 3, 12, 0, 0});
        benchmark::DoNotOptimize(open.names().size());
    }
    state.counters["open"] = static_cast<double>(open.names().size());
}
BENCHMARK(BM_OpenPlaceNames)->Unit(benchmark::kMillisecond);

} // namespace
