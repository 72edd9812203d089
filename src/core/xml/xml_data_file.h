// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/text/load_guard.h"
#include "core/xml/xml_document.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace kelvaro {

class XmlReadAhead;

// One XML data file of the organiser (the places, the jobs): loaded once, edited in place,
// written whole by a save, under the load-failure rule of LoadGuard. A file that exists but
// does not load (not well-formed, another root element) throws once and is never overwritten;
// the document then holds its side file's content or the empty document, and later calls of
// root() do not read the file again.
class XmlDataFile final {
public:
    enum class WhenMissing {
        Report, // the first load throws the reader's error; the next save creates the file
        Quiet,  // a first start simply has no such file yet
    };

    // `empty` is the whole text of a new file with `rootName` as its root. The load takes the
    // file from `readAhead` when it was read ahead there (the object outlives this one).
    XmlDataFile(std::filesystem::path path, std::string rootName, std::string empty,
                WhenMissing whenMissing, XmlReadAhead* readAhead = nullptr);

    void load();
    // The live root element, loaded by the first call when load() was not called.
    XmlElement root();
    // Whether the file itself is what the document holds.
    bool isLoaded() const { return guard_.state() == LoadGuard::State::Loaded; }

    // Whether a save has somewhere to write: the file, or its side file while the file fails.
    bool canSave() const { return guard_.saveTarget().has_value(); }
    // Writes the whole document atomically with its declaration and encoding when it changed
    // since it was read or last written, or when its file has gone meanwhile (an unchanged one
    // leaves the file alone); false when there is nowhere to write.
    bool save();

    const std::filesystem::path& path() const { return path_; }
    const XmlDocument& document() const { return document_; }
    const LoadGuard& fileGuard() const { return guard_; }

private:
    std::filesystem::path path_;
    std::string rootName_;
    std::string empty_;
    WhenMissing whenMissing_;
    XmlReadAhead* readAhead_;
    XmlDocument document_;
    LoadGuard guard_;
};

} // namespace kelvaro
