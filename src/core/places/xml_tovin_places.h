// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/places/xml_place.h"
#include "core/xml/xml_collection.h"

#include <string>
#include <string_view>

namespace kelvaro {

// The root element "TovinPlaces": its "Place" children in list order, and the version.
class XmlTovinPlaces final : public XmlCollection<XmlPlace> {
public:
    XmlTovinPlaces() = default;
    explicit XmlTovinPlaces(XmlElement root) : XmlCollection(root, "Place") {}

    std::string version() const { return element().attribute("Version"); }
    void setVersion(std::string_view text) const { element().setAttribute("Version", text); }
    XmlPlace place(std::size_t index) const { return (*this)[index]; }
};

} // namespace kelvaro
