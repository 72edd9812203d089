// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/jobs/job_number.h"
#include "core/jobs/place_choices.h"

#include <functional>
#include <string>
#include <vector>

namespace kelvaro {

class CodePage;
class JobNode;
class JobTree;
class JobsDocument;

// The editors of the job tree page and every rule of its buttons. The editors hold values;
// a job changes when Add or Update Selected writes them, and, so that typed changes are never
// dropped, when the editors have been changed since they showed a job: before they show
// another one, when the page is left and before the jobs are saved.
class JobTreeEditor final {
public:
    static constexpr const char* noJobToModify = "No job is selected to modify.";
    static constexpr const char* noJobToDelete = "No job is selected to delete";

    std::string name;
    std::string comments;
    bool parallel = false;
    int importance = sliderDefault; // slider positions, 0..13
    int difficulty = sliderDefault;
    PlaceChoices places;

    // LoadJobTree's last steps: the place names anew with the first one selected, both
    // sliders at 8.
    void resetAfterLoad(std::vector<std::string> placeNames);
    // SettingJobsClick: the place names anew, keeping the selected name.
    void refillPlaceChoices(std::vector<std::string> placeNames);

    // TasksEditViewClick: shows the selected job (nothing without one), which becomes the
    // shown job. A slider value that is no number, or whose tenfold does not fit, throws at
    // that slider: the editors before it show the job, the later ones keep what they held.
    void showJob(JobNode* selected);

    // Refuses a name the day log could not hold, as it is entered: a finished job is logged
    // under its name, and one that cannot be written would block the log of every other.
    // Throws the Error of checkEncodable, which names the character.
    void checkName(const CodePage& codePage) const;

    // TasksAddBtnClick: a new last top-level job with the seven attributes in their order,
    // and its node; the name and the notes are emptied and no job is shown. Nothing with an
    // empty name (a name of blanks is a name). Returns the new node, or null.
    JobNode* addJob(JobsDocument& document, JobTree& tree);
    // TasksChangeBtnClick: the caption and six attributes of the selected job ("done" and
    // the sub-jobs stay), which is then the shown job. False, with nothing changed, without a
    // selection.
    bool updateSelected(JobNode* selected);
    // TasksDelBtnClick: the job with its sub-jobs leaves the document and the tree; nothing
    // is logged. False, with nothing changed, without a selection.
    bool deleteSelected(JobTree& tree, JobNode* selected);

    // The job the editors showed last (a click, or Update Selected), while it is in the tree.
    JobNode* shownJob() const { return shown_; }
    // Whether the editors differ from what they held when they showed that job.
    bool hasPendingEdits() const;
    // Writes pending edits into the shown job as Update Selected does, after checkName (whose
    // Error leaves them pending). Returns the job written, or null when nothing was pending.
    JobNode* storePendingEdits(const CodePage& codePage);
    // Called with the job after storePendingEdits wrote it, so that the views of the tree and
    // the job list follow a write they did not ask for (a save).
    void setStoreListener(std::function<void(JobNode*)> listener) { stored_ = std::move(listener); }

private:
    struct Shown {
        std::string name;
        std::string comments;
        bool parallel = false;
        int importance = 0;
        int difficulty = 0;
        std::string place;
        bool operator==(const Shown&) const = default;
    };
    Shown current() const;
    void show(JobNode* node);

    JobNode* shown_ = nullptr;
    Shown shownValues_;
    std::function<void(JobNode*)> stored_;
};

} // namespace kelvaro
