#include "core/places/places_document.h"

#include "core/error.h"

#include <utility>

namespace kelvaro {

namespace {

// What a new places file starts as: the version the places list reads, and no place.
constexpr std::string_view emptyPlaces =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TovinPlaces Version=\"1.1\"/>\r\n";
constexpr std::string_view rootName = "TovinPlaces";

} // namespace

PlacesDocument::PlacesDocument(std::filesystem::path path) : path_(std::move(path)) {}

void PlacesDocument::load() {
    guard_.load(
        path_,
        [this](const std::filesystem::path& file) {
            document_.load(file);
            const XmlElement root = document_.documentElement();
            if (!root || root.name() != rootName)
                throw Error("The root element of \"" + file.string() + "\" is not \"" +
                            std::string(rootName) + "\"");
        },
        [this] { document_.parse(emptyPlaces); });
}

XmlTovinPlaces PlacesDocument::root() {
    if (guard_.state() == LoadGuard::State::NotLoaded)
        load();
    return XmlTovinPlaces(document_.documentElement());
}

void PlacesDocument::save() {
    guard_.save([this](const std::filesystem::path& file) { document_.save(file); });
}

} // namespace kelvaro
