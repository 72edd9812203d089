// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace kelvaro {

// Names compared without regard to letter case (place names in OpenPlaceNames, the here
// list, a stored selector entry) are compared through their case-folded form: Unicode simple
// case folding, character by character, so "Café" and "CAFÉ" are the same name but names of
// different lengths never are. Bytes that are not valid UTF-8 are kept as they are.
std::string foldCase(std::string_view name);

bool sameNameIgnoringCase(std::string_view a, std::string_view b);

} // namespace kelvaro
