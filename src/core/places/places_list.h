// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/places/xml_place.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvaro {

class PlacesDocument;

// The in-memory index of places: one row per place, shown by the places page and read by the
// place selectors and the job list. A row's caption and note are what was last shown for the
// place; its place is the live element.
class PlacesList final {
public:
    struct Row {
        std::string caption;
        std::string note;
        XmlPlace place;
    };

    // LoadPlacesList without the editor's part: empties the list, then (parsing the file on
    // first use) adds a row per place in document order when the root's Version is exactly
    // "1.1". A failed parse throws after the list has been emptied.
    void load(PlacesDocument& document);

    const std::vector<Row>& rows() const { return rows_; }
    std::size_t size() const { return rows_.size(); }
    const Row& operator[](std::size_t index) const { return rows_.at(index); }
    Row& operator[](std::size_t index) { return rows_.at(index); }
    void append(Row row) { rows_.push_back(std::move(row)); }
    void remove(std::size_t index);

    // The first row whose caption equals the name exactly.
    std::optional<std::size_t> findCaption(std::string_view name) const;
    std::vector<std::string> captions() const;

    // PlaceNoteText: "(" + the note of the place whose row caption is exactly the name + ")",
    // or "" when the name is blank or no row has it.
    std::string placeNoteText(std::string_view name) const;

private:
    std::vector<Row> rows_;
};

} // namespace kelvaro
