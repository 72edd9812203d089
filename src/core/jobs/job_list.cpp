// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/jobs/job_list.h"

#include "core/jobs/job_number.h"
#include "core/jobs/job_tree.h"
#include "core/places/open_place_names.h"
#include "core/places/places_list.h"

#include <algorithm>
#include <unordered_map>

namespace kelvaro {

// A childless node is doable by itself. The tree holds only the jobs that were unfinished at load,
// so no done check is made here.
void collectDoableJobs(const JobNode& node, std::vector<const JobNode*>& leaves) {
    if (!node.hasChildren()) {
        leaves.push_back(&node);
        return;
    }
    // In a sequence the later sub-jobs wait until the first one has been committed.
    if (node.job().inSequence()) {
        // A sequence whose first sub-job A has parallel sub-jobs C and D, followed by B, yields C
        // and D but nothing from B.
        collectDoableJobs(*node.child(0), leaves);
        return;
    }
    for (std::size_t i = 0; i < node.childCount(); ++i)
        collectDoableJobs(*node.child(i), leaves);
}

// rankValue never returns NaN, so these comparisons order rows consistently, as std::stable_sort
// needs. Importance 1.3 against 0.8 gives -1; equal importance with difficulty 0.5 against 1 also
// gives -1.
int compareJobRows(const JobRow& first, const JobRow& second) {
    if (first.importance > second.importance)
        return -1;
    if (first.importance < second.importance)
        return 1;
    if (first.difficulty > second.difficulty)
        return 1;
    if (first.difficulty < second.difficulty)
        return -1;
    return 0;
}

void JobList::rebuild(const JobTree& tree, const JobListFilter& filter) {
    // The whole list is replaced, so indices into the old rows no longer hold.
    rows_.clear();
    std::vector<const JobNode*> leaves;
    for (std::size_t i = 0; i < tree.topLevelCount(); ++i)
        collectDoableJobs(*tree.topLevel(i), leaves);

    // Many jobs share a few places; each place's note is looked up once.
    std::unordered_map<std::string, std::string> notes;
    rows_.reserve(leaves.size());
    for (const JobNode* leaf : leaves) {
        const XmlJob& job = leaf->job();
        std::string place = job.place();
        // With placeConcerned set but no openPlaces given, every row is dropped.
        if (filter.placeConcerned && (!filter.openPlaces || !filter.openPlaces->contains(place)))
            continue;
        JobRow row;
        row.caption = job.name();
        row.addOns = job.comments();
        if (filter.places) {
            auto note = notes.find(place);
            if (note == notes.end())
                note = notes.emplace(place, filter.places->placeNoteText(place)).first;
            row.addOns += note->second;
        }
        row.place = std::move(place);
        row.ticked = job.isFinished();
        row.job = job;
        row.node = leaf;
        // Ranks are read once here: a later change to the job's importance or difficulty moves no
        // row until the next rebuild.
        row.importance = rankValue(job.importance());
        row.difficulty = rankValue(job.difficulty());
        rows_.push_back(std::move(row));
    }
    // Rows the comparison holds equal keep their tree order.
    std::stable_sort(rows_.begin(), rows_.end(),
                     [](const JobRow& a, const JobRow& b) { return compareJobRows(a, b) < 0; });
}

void JobList::setTicked(std::size_t index, bool ticked) {
    // at() throws std::out_of_range for a bad index before the job is touched.
    JobRow& row = rows_.at(index);
    row.job.setDone(ticked ? "True" : "False");
    row.ticked = ticked;
}

std::vector<EssayRow> JobList::essayRows(std::size_t limit) const {
    std::vector<EssayRow> result;
    // With the default limit every row is returned.
    const std::size_t count = std::min(limit, rows_.size());
    result.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        result.push_back({rows_[i].caption, rows_[i].ticked});
    return result;
}

} // namespace kelvaro
