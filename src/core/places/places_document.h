#pragma once

#include "core/places/xml_tovin_places.h"
#include "core/xml/xml_document.h"

#include "core/text/load_guard.h"

#include <filesystem>

namespace kelvaro {

// The places file, loaded once and edited in place; it reaches the disk only through save().
class PlacesDocument final {
public:
    explicit PlacesDocument(std::filesystem::path path);

    // LoadPlacesFile. A missing file, or one that exists but does not load (not well-formed,
    // another root element than "TovinPlaces"), throws once; the document then holds the side
    // file's places or none at all, and later calls of root() do not read the file again.
    void load();

    // PlacesRoot: the live document, loaded by the first call when load() was not called.
    XmlTovinPlaces root();
    // Whether the file itself is what the document holds.
    bool isLoaded() const { return guard_.state() == LoadGuard::State::Loaded; }

    // SavePlacesFile: writes the whole document back with its declaration and encoding, to
    // the file (creating a missing one) or, while the file fails to load, to its side file.
    // A document that never loaded writes nothing.
    void save();

    const std::filesystem::path& path() const { return path_; }
    const XmlDocument& document() const { return document_; }
    const LoadGuard& fileGuard() const { return guard_; }

private:
    std::filesystem::path path_;
    XmlDocument document_;
    LoadGuard guard_;
};

} // namespace kelvaro
