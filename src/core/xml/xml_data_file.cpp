// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/xml/xml_data_file.h"

#include "core/base/error.h"
#include "core/xml/xml_read_ahead.h"

#include <optional>
#include <utility>

namespace kelvaro {

XmlDataFile::XmlDataFile(std::filesystem::path path, std::string rootName, std::string empty,
                         WhenMissing whenMissing, XmlReadAhead* readAhead)
    : path_(std::move(path)), rootName_(std::move(rootName)), empty_(std::move(empty)),
      whenMissing_(whenMissing), readAhead_(readAhead) {}

void XmlDataFile::load() {
    try {
        guard_.load(
            path_,
            [this](const std::filesystem::path& file) {
                document_.unload();
                std::optional<XmlDocument> read =
                    readAhead_ ? readAhead_->take(file) : std::nullopt;
                if (read)
                    document_ = std::move(*read);
                else
                    document_.load(file);
                const XmlElement root = document_.documentElement();
                if (!root || root.name() != rootName_)
                    throw Error("The root element of \"" + file.string() + "\" is not \"" +
                                rootName_ + "\"");
            },
            [this] { document_.parse(empty_); });
    } catch (const Error&) {
        // The new document is what the next save creates the file with.
        if (guard_.state() == LoadGuard::State::Missing)
            document_.markChanged();
        if (whenMissing_ == WhenMissing::Report || guard_.state() != LoadGuard::State::Missing)
            throw;
    }
}

XmlElement XmlDataFile::root() {
    if (guard_.state() == LoadGuard::State::NotLoaded)
        load();
    return document_.documentElement();
}

bool XmlDataFile::save() {
    // An unchanged document is what its file already holds; writing it again could only
    // change the file's form. A file that has gone since it was read holds nothing, and the
    // document is all that is left of it.
    std::error_code ignored;
    if (!document_.isChanged() &&
        (guard_.state() != LoadGuard::State::Loaded || std::filesystem::exists(path_, ignored)))
        return canSave();
    return guard_.save([this](const std::filesystem::path& file) { document_.save(file); });
}

} // namespace kelvaro
