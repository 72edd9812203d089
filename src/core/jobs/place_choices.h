// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvaro {

// The entries of a place selector (a drop-down list without free text) and its selected
// entry.
class PlaceChoices final {
public:
    const std::vector<std::string>& entries() const { return entries_; }
    std::optional<std::size_t> selected() const { return selected_; }
    // The selected entry's text, "" when none is selected.
    std::string selectedText() const;
    void select(std::optional<std::size_t> index);

    // Replaces the entries and leaves none selected.
    void replace(std::vector<std::string> entries);
    // RefillPlaceChoices: the first entry stands in when none is selected; the new entries
    // come in, and the first one exactly equal to the remembered text (letter case included)
    // is selected, or none.
    void refill(std::vector<std::string> entries);
    // The first entry equal to the name ignoring letter case, else the first entry (the same
    // choice as the current place's at start-up).
    void selectIgnoringCaseOrFirst(std::string_view name);

private:
    std::vector<std::string> entries_;
    std::optional<std::size_t> selected_;
};

} // namespace kelvaro
