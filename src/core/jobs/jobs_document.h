#pragma once

#include "core/jobs/xml_job.h"
#include "core/text/load_guard.h"
#include "core/xml/xml_document.h"

#include <filesystem>

namespace kelvaro {

// The jobs file, loaded once and edited in place by the tree editor, the ticks of the job
// list and the commit of finished jobs.
class JobsDocument final {
public:
    explicit JobsDocument(std::filesystem::path path);

    // A missing file is no failure: the document starts as an empty "TovinJobs" and the next
    // save creates the file. A file that exists but does not load (not well-formed, another
    // root element) throws once and is never overwritten; the document then holds its side
    // file's jobs or none, and later calls of root() do not read the file again.
    void load();

    // The live root, loaded by the first call when load() was not called.
    XmlTovinJobs root();

    // Whether a save has somewhere to write: the file, or its side file while the file fails.
    bool canSave() const { return guard_.saveTarget().has_value(); }
    // Writes the whole document atomically with its declaration and encoding; false when
    // there is nowhere to write.
    bool save();

    const std::filesystem::path& path() const { return path_; }
    const XmlDocument& document() const { return document_; }
    const LoadGuard& fileGuard() const { return guard_; }

private:
    std::filesystem::path path_;
    XmlDocument document_;
    LoadGuard guard_;
};

} // namespace kelvaro
