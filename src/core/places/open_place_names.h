// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/clock.h"

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace kelvaro {

class PlacesDocument;

// OpenPlaceNames: the here places that were open at the moment of the last computation, in
// here order. The job list asks it whether a job's place is among them, ignoring case.
class OpenPlaceNames final {
public:
    const std::vector<std::string>& names() const { return names_; }
    bool contains(std::string_view name) const;
    void clear();

    // The computation of a current-place change: the here list of the current place (""
    // when no entry is selected), then each of its places that is open at the moment. Every
    // place is tested against the same moment. The list is emptied once the here list is
    // known; an entry that cannot be read stops the computation with an error.
    void recompute(PlacesDocument& document, std::string_view current, const LocalDateTime& now);

private:
    void append(std::string name);

    std::vector<std::string> names_;
    std::unordered_set<std::string> folded_;
};

} // namespace kelvaro
