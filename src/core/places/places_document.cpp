// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/places/places_document.h"

#include <utility>

namespace kelvaro {

PlacesDocument::PlacesDocument(std::filesystem::path path, XmlReadAhead* readAhead)
    // A new places file: the version the places list reads, and no place.
    : file_(std::move(path), "TovinPlaces",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TovinPlaces Version=\"1.1\"/>\r\n",
            XmlDataFile::WhenMissing::Report, readAhead) {}

} // namespace kelvaro
