// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/xml/xml_element.h"

#include <string>
#include <string_view>

namespace kelvaro {

// One "IncPlace" element: the name of a place that the owning place includes.
class XmlIncPlace final {
public:
    XmlIncPlace() = default;
    explicit XmlIncPlace(XmlElement element) : element_(element) {}
    XmlElement element() const { return element_; }

    std::string name() const { return element_.attribute("Name"); }
    void setName(std::string_view name) const { element_.setAttribute("Name", name); }

private:
    XmlElement element_;
};

} // namespace kelvaro
