// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/places/xml_place.h"

namespace kelvaro {

XmlIncPlaces XmlPlace::incPlaces() const {
    XmlElement list = element_.firstChild("IncPlaces");
    // An existing IncPlaces element is reused, so repeated calls append at most one.
    if (!list)
        list = element_.appendChild("IncPlaces");
    return XmlIncPlaces(list);
}

} // namespace kelvaro
