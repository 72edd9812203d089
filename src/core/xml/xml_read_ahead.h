// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/text/file_io.h"
#include "core/xml/xml_document.h"

#include <exception>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <vector>

namespace kelvaro {

// XML data files read and parsed on a thread of their own while the window is being built,
// so that a large file costs the start nothing it could have done meanwhile. Whoever started
// the reading hands the object to the loads of those files (XmlDataFile): a load takes the
// parsed document, or the error its parse gave, when the file is still the one that was read
// (same inode, size and times); otherwise, and when the file could not be opened then, the
// load reads the file as usual. Each file is taken at most once.
//
// Used from one thread; only the reading runs on another.
class XmlReadAhead final {
public:
    // Nothing read ahead: every file is read when it is loaded.
    XmlReadAhead();
    // Starts reading the files, in order.
    explicit XmlReadAhead(std::vector<std::filesystem::path> files);
    // Waits for the reading.
    ~XmlReadAhead();
    XmlReadAhead(XmlReadAhead&&) noexcept;
    XmlReadAhead& operator=(XmlReadAhead&&) noexcept;
    XmlReadAhead(const XmlReadAhead&) = delete;
    XmlReadAhead& operator=(const XmlReadAhead&) = delete;

    // The document parsed for `path`, or the parse's error thrown; nullopt when there is
    // nothing read ahead for the file as it is now. Waits for the reading when it is not done.
    std::optional<XmlDocument> take(const std::filesystem::path& path);

private:
    struct Parsed {
        std::filesystem::path path;
        FileStamp stamp;
        std::unique_ptr<XmlDocument> document;
        std::exception_ptr error;
    };

    static std::vector<Parsed> readAll(const std::vector<std::filesystem::path>& files);
    void collect();

    std::future<std::vector<Parsed>> reading_;
    std::vector<Parsed> ready_;
};

} // namespace kelvaro
