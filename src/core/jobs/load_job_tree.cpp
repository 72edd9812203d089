#include "core/jobs/load_job_tree.h"

#include "core/jobs/job_tree.h"
#include "core/jobs/job_tree_editor.h"
#include "core/jobs/jobs_document.h"

namespace kelvaro {

JobCommitResult loadJobTree(JobsDocument& document, JobTree& tree, JobTreeEditor& editor,
                            std::vector<std::string> placeNames, const JobCommitTarget& commit) {
    tree.clear();
    const XmlTovinJobs root = document.root();
    if (!root.isNull())
        for (const XmlJob& job : root.items())
            addJobBranch(tree, nullptr, job);
    // Finished jobs never entered the tree, so removing their elements leaves it intact.
    const JobCommitResult result =
        commitDoneJobs(document, commit.dayLog, commit.now, commit.codePage, commit.probe);
    editor.resetAfterLoad(std::move(placeNames));
    return result;
}

} // namespace kelvaro
