// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/jobs/jobs_document.h"

#include <utility>

namespace kelvaro {

// A missing jobs file is not reported (Quiet); the document then starts from this empty TovinJobs
// root, with CRLF line ends.
JobsDocument::JobsDocument(std::filesystem::path path, XmlReadAhead* readAhead)
    : file_(std::move(path), "TovinJobs",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TovinJobs/>\r\n",
            XmlDataFile::WhenMissing::Quiet, readAhead) {}

} // namespace kelvaro
