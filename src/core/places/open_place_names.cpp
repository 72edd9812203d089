// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/places/open_place_names.h"

#include "core/places/here_places.h"
#include "core/places/name_fold.h"
#include "core/places/place_index.h"
#include "core/places/places_document.h"

namespace kelvaro {

bool OpenPlaceNames::contains(std::string_view name) const {
    // Lookup through the folded set, so "cafe" matches a stored "CAFE".
    return folded_.contains(foldCase(name));
}

void OpenPlaceNames::clear() {
    names_.clear();
    folded_.clear();
}

void OpenPlaceNames::append(std::string name) {
    folded_.insert(foldCase(name));
    // names_ keeps the document's spelling and the here order; folded_ serves only contains().
    names_.push_back(std::move(name));
}

void OpenPlaceNames::recompute(PlacesDocument& document, std::string_view current,
                               const LocalDateTime& now) {
    // The index reflects the document at this moment; later edits to the places need another
    // recompute.
    const PlaceIndex index(document.root());
    const std::vector<std::string> here = collectHerePlaces(index, current);
    // Cleared only after collectHerePlaces returns, so a failure there leaves the previous list in
    // place.
    clear();
    for (const std::string& name : here) {
        const XmlPlace place = index.find(name);
        if (isPlaceOpen(place, now))
            append(place.name());
    }
}

} // namespace kelvaro
