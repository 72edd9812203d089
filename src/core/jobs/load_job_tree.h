// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/clock.h"
#include "core/jobs/job_commit.h"
#include "core/text/code_page.h"

#include <filesystem>
#include <string>
#include <vector>

namespace kelvaro {

class JobTree;
class JobTreeEditor;
class JobsDocument;

// What the commit inside LoadJobTree writes to.
struct JobCommitTarget {
    std::filesystem::path dayLog;
    LocalDateTime now;
    CodePage codePage;
    JobCommitProbe probe = {};
    // Where a day close moves the day log's records; searched for records of a cut commit.
    std::filesystem::path archive = {};
};

// LoadJobTree: the commit of finished jobs; then the tree anew from the document (opening it on
// first use; a file that fails to load throws after the tree was emptied), without finished
// jobs and their sub-jobs, so a job the commit opened again is in it; then the editor's place
// choices (the first selected) and both sliders at 8. A commit that stops throws after the
// tree was built, and the editor is left as it was.
JobCommitResult loadJobTree(JobsDocument& document, JobTree& tree, JobTreeEditor& editor,
                            std::vector<std::string> placeNames, const JobCommitTarget& commit);

} // namespace kelvaro
