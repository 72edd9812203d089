#include "core/jobs/job_tree_editor.h"

#include "core/jobs/job_tree.h"
#include "core/jobs/jobs_document.h"

namespace kelvaro {

namespace {

// The six attributes Add and Update Selected write, in the order they write them; Add puts
// "done" between the notes and "parallel".
void writeAfterDone(const XmlJob& job, const JobTreeEditor& editor) {
    job.setParallel(editor.parallel ? "True" : "False");
    job.setImportance(sliderText(editor.importance));
    job.setDifficulty(sliderText(editor.difficulty));
    job.setPlace(editor.places.selectedText());
}

} // namespace

void JobTreeEditor::resetAfterLoad(std::vector<std::string> placeNames) {
    places.replace(std::move(placeNames));
    places.select(0);
    importance = sliderDefault;
    difficulty = sliderDefault;
}

void JobTreeEditor::refillPlaceChoices(std::vector<std::string> placeNames) {
    places.refill(std::move(placeNames));
}

void JobTreeEditor::showJob(const JobNode* selected) {
    if (!selected)
        return;
    const XmlJob& job = selected->job();
    name = job.name();
    comments = job.comments();
    parallel = !job.inSequence();
    importance = sliderPosition(job.importance());
    difficulty = sliderPosition(job.difficulty());
    places.selectIgnoringCaseOrFirst(job.place());
}

JobNode* JobTreeEditor::addJob(JobsDocument& document, JobTree& tree) {
    if (name.empty())
        return nullptr;
    const XmlJob job = document.root().add();
    job.setName(name);
    job.setComments(comments);
    job.setDone("False");
    writeAfterDone(job, *this);
    JobNode* node = tree.append(nullptr, job);
    name.clear();
    comments.clear();
    return node;
}

bool JobTreeEditor::updateSelected(JobNode* selected) {
    if (!selected)
        return false;
    selected->setCaption(name);
    const XmlJob& job = selected->job();
    job.setName(name);
    job.setComments(comments);
    writeAfterDone(job, *this);
    return true;
}

bool JobTreeEditor::deleteSelected(JobTree& tree, JobNode* selected) {
    if (!selected)
        return false;
    selected->job().element().detach();
    tree.remove(selected);
    return true;
}

} // namespace kelvaro
