// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace kelvaro {

// Where the user says they are: the current place ("" when none is chosen) and whether the
// job list is limited to the places open there ("Place Concerned"). Stored in the settings
// at every save.
struct PlaceChoice {
    std::string current;
    bool placeConcerned = false;
};

} // namespace kelvaro
