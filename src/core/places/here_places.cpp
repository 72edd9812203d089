// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/places/here_places.h"

#include "core/places/name_fold.h"
#include "core/places/place_index.h"

#include <cstdint>
#include <deque>
#include <unordered_map>
#include <unordered_set>

namespace kelvaro {

XmlPlace findPlace(const XmlTovinPlaces& root, std::string_view name) {
    // Linear scan in document order, so of two places with the same name the first wins.
    for (const XmlPlace& place : root.items())
        if (place.name() == name)
            return place;
    return XmlPlace();
}

std::vector<std::string> includedPlaceNames(const XmlPlace& place) {
    std::vector<std::string> names;
    if (place.isNull())
        return names;
    for (const XmlIncPlace& included : place.incPlaces().items())
        names.push_back(included.name());
    return names;
}

std::vector<std::string> collectHerePlaces(const PlaceIndex& index, std::string_view current) {
    // The queue and the here list are plain lists in order; the folded sets beside them only
    // make the membership tests cheap.
    std::deque<std::string> queue;
    // A count per folded name, not a flag: the first batch may queue a name twice, and the name
    // counts as queued until its last copy leaves the queue.
    std::unordered_map<std::string, int> queued;
    auto enqueue = [&](std::string name) {
        ++queued[foldCase(name)];
        queue.push_back(std::move(name));
    };
    for (std::string& name : includedPlaceNames(index.find(current)))
        enqueue(std::move(name));
    // Queued without the membership test, so the current place is in the here list even when one
    // of its includes folds to the same name.
    enqueue(std::string(current));

    std::vector<std::string> here;
    std::unordered_set<std::string> hereFolded;
    while (!queue.empty()) {
        std::string name = std::move(queue.front());
        queue.pop_front();
        std::string folded = foldCase(name);
        // Once the last queued copy is taken, the name no longer counts as queued; hereFolded now
        // keeps it from coming back.
        if (auto it = queued.find(folded); it != queued.end() && --it->second == 0)
            queued.erase(it);
        // Exact, case-sensitive lookup; a name with no place gives a null place, whose include
        // list is empty, so its branch ends there.
        const XmlPlace place = index.find(name);
        here.push_back(std::move(name));
        hereFolded.insert(std::move(folded));
        for (std::string& sub : includedPlaceNames(place)) {
            const std::string subFolded = foldCase(sub);
            // Skips names still waiting or already here, so a cycle A includes B includes A stops
            // after B.
            if (queued.contains(subFolded) || hereFolded.contains(subFolded))
                continue;
            enqueue(std::move(sub));
        }
    }
    return here;
}

std::vector<std::string> collectHerePlaces(const XmlTovinPlaces& root, std::string_view current) {
    return collectHerePlaces(PlaceIndex(root), current);
}

bool isPlaceOpen(const XmlPlace& place, const LocalDateTime& moment) {
    if (place.isNull())
        return false;
    // isoWeekday runs 1 to 7, so Monday reads entry 0 and Sunday entry 6.
    const XmlOpen entry = place.open()[moment.isoWeekday() - 1];
    // Computed in 64 bits to compare with bounds of any size: 13:05 is minute 785, which is open
    // for bounds 480 to 1020.
    const std::int64_t minute = std::int64_t{moment.hour} * 60 + moment.minute;
    return entry.opensAt() <= minute && minute <= entry.closesAt();
}

} // namespace kelvaro
