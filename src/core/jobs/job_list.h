// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/essay/compose_essay.h"
#include "core/jobs/xml_job.h"

#include <cstddef>
#include <string>
#include <cstdint>
#include <vector>

namespace kelvaro {

class JobNode;
class JobTree;
class OpenPlaceNames;
class PlacesList;

// One row of the job list: what the three columns and the tick show, the node it stands
// for, and the two ranking values as read when the list was built.
struct JobRow {
    std::string caption; // the job's name
    std::string place;   // as stored
    std::string addOns;  // the job's notes, then the note of its place
    bool ticked = false;
    XmlJob job;
    // Valid until the tree is next loaded; the list is rebuilt after every load.
    const JobNode* node = nullptr;
    double importance = 0;
    double difficulty = 0;
};

// What RebuildJobList reads besides the tree.
struct JobListFilter {
    const PlacesList* places = nullptr;         // for the place notes; none gives no notes
    const OpenPlaceNames* openPlaces = nullptr; // read only when placeConcerned
    bool placeConcerned = false;
};

// The ranked list of the jobs that can be started now. It is a snapshot: it changes only
// when it is rebuilt, so a tick leaves every row where it is.
class JobList final {
public:
    // RebuildJobList: the doable leaves of the tree, in tree order, then ranked.
    void rebuild(const JobTree& tree, const JobListFilter& filter);

    const std::vector<JobRow>& rows() const { return rows_; }
    std::size_t size() const { return rows_.size(); }
    const JobRow& operator[](std::size_t index) const { return rows_.at(index); }

    // A tick stores "True" or "False" in the job at once; nothing else changes.
    void setTicked(std::size_t index, bool ticked);

    // The rows as the essay reads them, in list order; at most `limit` of them.
    std::vector<EssayRow> essayRows(std::size_t limit = SIZE_MAX) const;

private:
    std::vector<JobRow> rows_;
};

// CollectDoableJobs: a leaf is doable; under a sequence only the first sub-job's branch is
// looked at, under a parallel job (or anything but the exact "False") every sub-job's.
// Appends the doable leaves below the node to `leaves`, in tree order.
void collectDoableJobs(const JobNode& node, std::vector<const JobNode*>& leaves);

// TasksListViewCompare: negative when the first row goes first. Higher importance first;
// among equal importance lower difficulty first; 0 when both are equal.
int compareJobRows(const JobRow& first, const JobRow& second);

} // namespace kelvaro
