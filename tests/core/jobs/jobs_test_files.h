// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/jobs/job_tree.h"
#include "core/jobs/jobs_document.h"
#include "support/temp_folder.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kelvaro::testing {

// A jobs file from its root's content, with a declaration.
inline std::string jobsXml(std::string_view jobs) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TovinJobs>" + std::string(jobs) +
           "</TovinJobs>\r\n";
}

// A Job element with the seven attributes; sub-jobs go between the tags.
inline std::string job(std::string_view name, std::string_view attributes = {},
                       std::string_view subJobs = {}) {
    std::string text = "<Job name=\"" + std::string(name) + "\"";
    if (!attributes.empty())
        text += " " + std::string(attributes);
    if (subJobs.empty())
        return text + "/>";
    return text + ">" + std::string(subJobs) + "</Job>";
}

// A data folder with JOBS.xml and an empty day log.
struct JobsFolder {
    TempFolder folder;
    std::filesystem::path jobsFile = folder / "JOBS.xml";
    std::filesystem::path dayLog = folder / "done.lst";

    explicit JobsFolder(std::string_view jobs) {
        writeBytes(jobsFile, jobsXml(jobs));
        writeBytes(dayLog, "");
    }
};

// Tree order captions, each indented by its level, e.g. {"A", " A1", "B"}.
inline std::vector<std::string> treeOutline(const JobTree& tree) {
    std::vector<std::string> lines;
    tree.forEach([&](const JobNode& node) {
        lines.push_back(std::string(static_cast<std::size_t>(node.level()), ' ') + node.caption());
    });
    return lines;
}

// The same outline read from the document, finished jobs included.
inline void documentOutline(const XmlJob& job, int level, std::vector<std::string>& lines) {
    lines.push_back(std::string(static_cast<std::size_t>(level), ' ') +
                    job.element().attribute("name"));
    for (const XmlJob& sub : job.items())
        documentOutline(sub, level + 1, lines);
}
inline std::vector<std::string> documentOutline(JobsDocument& document) {
    std::vector<std::string> lines;
    for (const XmlJob& top : document.root().items())
        documentOutline(top, 0, lines);
    return lines;
}

inline JobNode* findNode(const JobTree& tree, std::string_view caption) {
    JobNode* found = nullptr;
    tree.forEach([&](const JobNode& node) {
        if (!found && node.caption() == caption)
            found = const_cast<JobNode*>(&node);
    });
    return found;
}

} // namespace kelvaro::testing
