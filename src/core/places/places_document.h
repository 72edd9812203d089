#pragma once

#include "core/places/xml_tovin_places.h"
#include "core/xml/xml_document.h"

#include <filesystem>

namespace kelvaro {

// The places file "dat/PLACES.xml", loaded once and edited in place; it reaches the disk
// only through save().
class PlacesDocument final {
public:
    explicit PlacesDocument(std::filesystem::path path = "dat/PLACES.xml");

    // PlacesRoot: the first call parses the file, later calls return the same live document.
    // A failed parse leaves the document unloaded, so the next call tries again. A root
    // element that is not "TovinPlaces" throws on every call.
    XmlTovinPlaces root();
    bool isLoaded() const { return document_.isLoaded(); }

    // SavePlacesFile: writes the whole document back with its declaration and encoding. A
    // document that never loaded writes nothing, so the file on disk stays as it is.
    void save() const;

    const std::filesystem::path& path() const { return path_; }
    const XmlDocument& document() const { return document_; }

private:
    std::filesystem::path path_;
    XmlDocument document_;
};

} // namespace kelvaro
