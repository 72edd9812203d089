// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/places/xml_inc_place.h"
#include "core/xml/xml_collection.h"

namespace kelvaro {

// The "IncPlaces" element of a place: its "IncPlace" children.
class XmlIncPlaces final : public XmlCollection<XmlIncPlace> {
public:
    XmlIncPlaces() = default;
    explicit XmlIncPlaces(XmlElement element) : XmlCollection(element, "IncPlace") {}
};

} // namespace kelvaro
