// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/jobs/xml_job.h"
#include "core/xml/xml_data_file.h"

#include <filesystem>

namespace kelvaro {

// The jobs file, loaded once and edited in place by the tree editor, the ticks of the job
// list and the commit of finished jobs. A missing file is no failure: the document starts as
// an empty "TovinJobs" and the next save creates the file (see XmlDataFile for a file that
// does not load).
class JobsDocument final {
public:
    explicit JobsDocument(std::filesystem::path path);

    void load() { file_.load(); }
    // The live root, loaded by the first call when load() was not called.
    XmlTovinJobs root() { return XmlTovinJobs(file_.root()); }

    bool canSave() const { return file_.canSave(); }
    bool save() { return file_.save(); }

    const std::filesystem::path& path() const { return file_.path(); }
    const XmlDocument& document() const { return file_.document(); }
    const LoadGuard& fileGuard() const { return file_.fileGuard(); }

private:
    XmlDataFile file_;
};

} // namespace kelvaro
