// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/places/place_index.h"

namespace kelvaro {

PlaceIndex::PlaceIndex(const XmlTovinPlaces& root) {
    for (const XmlPlace& place : root.items())
        places_.try_emplace(place.name(), place);
}

XmlPlace PlaceIndex::find(std::string_view name) const {
    // Exact, case-sensitive match; an unknown name gives a null place.
    const auto it = places_.find(std::string(name));
    return it == places_.end() ? XmlPlace() : it->second;
}

} // namespace kelvaro
