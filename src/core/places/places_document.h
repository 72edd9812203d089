// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/places/xml_tovin_places.h"
#include "core/xml/xml_data_file.h"

#include <filesystem>

namespace kelvaro {

class XmlReadAhead;

// The places file, loaded once and edited in place by the places editor; it reaches the disk
// only through save(). A missing file is reported once, and the next save creates it (see
// XmlDataFile for a file that does not load).
class PlacesDocument final {
public:
    // The load takes the file from `readAhead` when it was read ahead there.
    explicit PlacesDocument(std::filesystem::path path, XmlReadAhead* readAhead = nullptr);

    // LoadPlacesFile.
    void load() { file_.load(); }
    // PlacesRoot: the live root, loaded by the first call when load() was not called.
    XmlTovinPlaces root() { return XmlTovinPlaces(file_.root()); }
    // Whether the file itself is what the document holds.
    bool isLoaded() const { return file_.isLoaded(); }

    // Whether a save has somewhere to write: the file, or its side file while the file fails.
    bool canSave() const { return file_.canSave(); }
    // SavePlacesFile: the file, or its side file while the file fails to load; false when
    // there is nowhere to write (the file and its side file both fail, or the document never
    // loaded).
    bool save() { return file_.save(); }

    const std::filesystem::path& path() const { return file_.path(); }
    const XmlDocument& document() const { return file_.document(); }
    const LoadGuard& fileGuard() const { return file_.fileGuard(); }

private:
    XmlDataFile file_;
};

} // namespace kelvaro
