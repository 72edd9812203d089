#include "core/places/places_document.h"

#include "core/error.h"

#include <utility>

namespace kelvaro {

PlacesDocument::PlacesDocument(std::filesystem::path path) : path_(std::move(path)) {}

XmlTovinPlaces PlacesDocument::root() {
    if (!document_.isLoaded())
        document_.load(path_);
    const XmlElement root = document_.documentElement();
    if (!root || root.name() != "TovinPlaces")
        throw Error("The root element of \"" + path_.string() + "\" is not \"TovinPlaces\"");
    return XmlTovinPlaces(root);
}

void PlacesDocument::save() const {
    if (document_.isLoaded())
        document_.save(path_);
}

} // namespace kelvaro
