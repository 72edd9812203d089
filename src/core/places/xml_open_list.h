// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/places/xml_open.h"
#include "core/xml/xml_collection.h"

namespace kelvaro {

// The "Open" children of one place, Monday first.
class XmlOpenList final : public XmlCollection<XmlOpen> {
public:
    XmlOpenList() = default;
    explicit XmlOpenList(XmlElement place) : XmlCollection(place, "Open") {}
};

} // namespace kelvaro
