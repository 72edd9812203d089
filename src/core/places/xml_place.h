// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/places/xml_inc_places.h"
#include "core/places/xml_open_list.h"
#include "core/xml/xml_element.h"

#include <string>
#include <string_view>

namespace kelvaro {

// One "Place" element: name, note, the seven opening-hour entries and the included places.
class XmlPlace final {
public:
    XmlPlace() = default;
    explicit XmlPlace(XmlElement element) : element_(element) {}
    XmlElement element() const { return element_; }
    bool isNull() const { return element_.isNull(); }
    bool operator==(const XmlPlace&) const = default;

    std::string comments() const { return element_.attribute("Comments"); }
    std::string name() const { return element_.attribute("Name"); }
    XmlOpenList open() const { return XmlOpenList(element_); }
    // A place without an "IncPlaces" element gets an empty one first, so the next save
    // writes it.
    XmlIncPlaces incPlaces() const;
    void setComments(std::string_view text) const { element_.setAttribute("Comments", text); }
    void setName(std::string_view text) const { element_.setAttribute("Name", text); }

private:
    XmlElement element_;
};

} // namespace kelvaro
