// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/jobs/place_choices.h"

#include "core/places/startup_place.h"

#include <algorithm>

namespace kelvaro {

// Indexes entries_ only when a selection is held; select, replace and refill never leave an index
// past the end.
std::string PlaceChoices::selectedText() const {
    return selected_ ? entries_[*selected_] : std::string();
}

void PlaceChoices::select(std::optional<std::size_t> index) {
    // An index past the end, such as 3 with three entries, clears the selection rather than
    // keeping it.
    selected_ = index && *index < entries_.size() ? index : std::nullopt;
}

void PlaceChoices::replace(std::vector<std::string> entries) {
    entries_ = std::move(entries);
    selected_.reset();
}

void PlaceChoices::refill(std::vector<std::string> entries) {
    // With nothing selected, the first entry is taken as the one to keep across the refill.
    if (!selected_ && !entries_.empty())
        selected_ = 0;
    // Read before replace(), which clears both the entries and the selection.
    const std::string remembered = selectedText();
    replace(std::move(entries));
    // Exact match: old "Home" selected and new {"Work", "Home"} selects index 1; "home" would
    // match nothing.
    const auto it = std::find(entries_.begin(), entries_.end(), remembered);
    if (it != entries_.end())
        selected_ = static_cast<std::size_t>(it - entries_.begin());
}

void PlaceChoices::selectIgnoringCaseOrFirst(std::string_view name) {
    // select() checks the returned index, so an empty list ends with nothing selected.
    select(startupPlaceIndex(entries_, name));
}

} // namespace kelvaro
