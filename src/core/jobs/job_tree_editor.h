#pragma once

#include "core/jobs/job_number.h"
#include "core/jobs/place_choices.h"

#include <string>
#include <vector>

namespace kelvaro {

class JobNode;
class JobTree;
class JobsDocument;

// The editors of the job tree page and every rule of its buttons. The editors hold values
// only; a job changes when Add or Update Selected writes them.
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

    // TasksEditViewClick: shows the selected job (nothing without one). A slider value that
    // is no number, or whose tenfold does not fit, throws at that slider: the editors before
    // it show the job, the later ones keep what they held.
    void showJob(const JobNode* selected);

    // TasksAddBtnClick: a new last top-level job with the seven attributes in their order,
    // and its node; the name and the notes are emptied. Nothing with an empty name (a name of
    // blanks is a name). Returns the new node, or null.
    JobNode* addJob(JobsDocument& document, JobTree& tree);
    // TasksChangeBtnClick: the caption and six attributes of the selected job ("done" and
    // the sub-jobs stay). False, with nothing changed, without a selection.
    bool updateSelected(JobNode* selected);
    // TasksDelBtnClick: the job with its sub-jobs leaves the document and the tree; nothing
    // is logged. False, with nothing changed, without a selection.
    bool deleteSelected(JobTree& tree, JobNode* selected);
};

} // namespace kelvaro
