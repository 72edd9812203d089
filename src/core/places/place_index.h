// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/places/xml_place.h"
#include "core/places/xml_tovin_places.h"

#include <string>
#include <string_view>
#include <unordered_map>

namespace kelvaro {

// Places by exact name, for computations that look up many names at once: FindPlace scans
// the document, which would make such a computation quadratic in the number of places. The
// index answers what FindPlace answers (the first place of the name in document order) as
// long as the document is not changed meanwhile.
class PlaceIndex final {
public:
    explicit PlaceIndex(const XmlTovinPlaces& root);
    // The first place whose Name equals the name exactly, or a null place.
    XmlPlace find(std::string_view name) const;

private:
    std::unordered_map<std::string, XmlPlace> places_;
};

} // namespace kelvaro
