// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/xml/xml_read_ahead.h"

#include <string>
#include <system_error>
#include <utility>

namespace kelvaro {

namespace fs = std::filesystem;

namespace {

// Compared as the loads will name them: relative to the working directory, which the
// program does not change.
fs::path keyOf(const fs::path& path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    return (error ? path : absolute).lexically_normal();
}

} // namespace

XmlReadAhead::XmlReadAhead() = default;

XmlReadAhead::XmlReadAhead(std::vector<fs::path> files) {
    try {
        reading_ =
            std::async(std::launch::async, [files = std::move(files)] { return readAll(files); });
    } catch (const std::system_error&) {
        // No thread to be had: every file is simply read when it is loaded.
    }
}

// The future of std::async waits for its thread when it goes.
XmlReadAhead::~XmlReadAhead() = default;
XmlReadAhead::XmlReadAhead(XmlReadAhead&&) noexcept = default;
XmlReadAhead& XmlReadAhead::operator=(XmlReadAhead&&) noexcept = default;

std::vector<XmlReadAhead::Parsed> XmlReadAhead::readAll(const std::vector<fs::path>& files) {
    std::vector<Parsed> parsed;
    for (const fs::path& file : files) {
        Parsed one;
        one.path = keyOf(file);
        std::string bytes;
        try {
            bytes = readFileBytes(file, one.stamp);
        } catch (...) {
            continue; // the load says why, in its own words
        }
        one.document = std::make_unique<XmlDocument>();
        try {
            one.document->parse(bytes);
        } catch (...) {
            one.document.reset();
            one.error = std::current_exception();
        }
        parsed.push_back(std::move(one));
    }
    return parsed;
}

void XmlReadAhead::collect() {
    if (!reading_.valid())
        return;
    // A reading that failed as a whole (no memory) leaves every file to its load.
    try {
        ready_ = reading_.get();
    } catch (...) {
        ready_.clear();
    }
}

std::optional<XmlDocument> XmlReadAhead::take(const fs::path& path) {
    collect();
    if (ready_.empty())
        return std::nullopt;
    const fs::path key = keyOf(path);
    for (auto it = ready_.begin(); it != ready_.end(); ++it) {
        if (it->path != key)
            continue;
        Parsed found = std::move(*it);
        ready_.erase(it);
        if (fileStampOf(path) != found.stamp)
            return std::nullopt;
        if (found.error)
            std::rethrow_exception(found.error);
        return std::move(*found.document);
    }
    return std::nullopt;
}

} // namespace kelvaro
