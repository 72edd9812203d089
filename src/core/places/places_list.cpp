// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/places/places_list.h"

#include "core/places/places_document.h"
#include "core/text/strings.h"

namespace kelvaro {

// Rows are cleared before the document is read, so a root whose Version is not "1.1" also leaves
// the list empty, without throwing.
void PlacesList::load(PlacesDocument& document) {
    rows_.clear();
    const XmlTovinPlaces root = document.root();
    if (root.version() != "1.1")
        return;
    for (const XmlPlace& place : root.items())
        rows_.push_back(Row{place.name(), place.comments(), place});
}

void PlacesList::remove(std::size_t index) {
    // An index at or past the end is ignored, whereas operator[] throws for it.
    if (index < rows_.size())
        rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index));
}

std::optional<std::size_t> PlacesList::findCaption(std::string_view name) const {
    // The scan runs front to back, so with duplicate captions the lowest index is returned.
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].caption == name)
            return i;
    return std::nullopt;
}

std::vector<std::string> PlacesList::captions() const {
    std::vector<std::string> result;
    result.reserve(rows_.size());
    for (const Row& row : rows_)
        result.push_back(row.caption);
    return result;
}

std::string PlacesList::placeNoteText(std::string_view name) const {
    if (trimView(name).empty())
        return std::string();
    const auto row = findCaption(name);
    if (!row)
        return std::string();
    // The note is read from the live element, not from the row's stored note.
    return "(" + rows_[*row].place.comments() + ")";
}

} // namespace kelvaro
