// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/clock.h"
#include "core/places/xml_place.h"
#include "core/places/xml_tovin_places.h"

#include <string>
#include <string_view>
#include <vector>

namespace kelvaro {

class PlaceIndex;

// Which places count as "here" and which of them are open. A name that matches no place is
// treated as a place that includes nothing and is never open.

// FindPlace: the first place whose Name equals the name exactly (case-sensitive), or a null
// place.
XmlPlace findPlace(const XmlTovinPlaces& root, std::string_view name);

// IncludedPlaceNames: the names of the place's IncPlace entries in document order. A place
// without an IncPlaces element gets an empty one.
std::vector<std::string> includedPlaceNames(const XmlPlace& place);

// CollectHerePlaces: the current place's own included places (repeats kept), the current
// place, then breadth first what those include. A name already queued or already here
// (ignoring letter case) is not queued again, so cycles end.
std::vector<std::string> collectHerePlaces(const PlaceIndex& index, std::string_view current);
std::vector<std::string> collectHerePlaces(const XmlTovinPlaces& root, std::string_view current);

// IsPlaceOpen: the place's Open entry at the position of the moment's ISO weekday (Monday
// first, whatever its Day says) holds the moment's whole minute, both bounds included.
bool isPlaceOpen(const XmlPlace& place, const LocalDateTime& moment);

} // namespace kelvaro
