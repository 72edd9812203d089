// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/jobs/load_job_tree.h"

#include "core/jobs/job_tree.h"
#include "core/jobs/job_tree_editor.h"
#include "core/jobs/jobs_document.h"

#include <exception>

namespace kelvaro {

JobCommitResult loadJobTree(JobsDocument& document, JobTree& tree, JobTreeEditor& editor,
                            std::vector<std::string> placeNames, const JobCommitTarget& commit) {
    tree.clear();
    // The commit runs first: a job it cannot log is opened again and belongs in the tree.
    JobCommitResult result;
    std::exception_ptr failure;
    try {
        result = commitDoneJobs(document, commit.dayLog, commit.now, commit.codePage, commit.probe,
                                commit.archive);
    } catch (...) {
        failure = std::current_exception();
    }
    const XmlTovinJobs root = document.root();
    if (!root.isNull())
        for (const XmlJob& job : root.items())
            addJobBranch(tree, nullptr, job);
    if (failure)
        std::rethrow_exception(failure);
    editor.resetAfterLoad(std::move(placeNames));
    return result;
}

} // namespace kelvaro
