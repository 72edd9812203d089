// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/jobs/job_tree_editor.h"

#include "core/jobs/job_tree.h"
#include "core/jobs/jobs_document.h"
#include "core/text/encodable.h"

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
    // The tree the shown job stood in is gone.
    shown_ = nullptr;
}

void JobTreeEditor::refillPlaceChoices(std::vector<std::string> placeNames) {
    // A choice that changes because its place is gone is no edit of the shown job.
    const bool placeEdited = shown_ && places.selectedText() != shownValues_.place;
    places.refill(std::move(placeNames));
    if (shown_ && !placeEdited)
        shownValues_.place = places.selectedText();
}

JobTreeEditor::Shown JobTreeEditor::current() const {
    return Shown{name, comments, parallel, importance, difficulty, places.selectedText()};
}

void JobTreeEditor::show(JobNode* node) {
    shown_ = node;
    shownValues_ = current();
}

bool JobTreeEditor::hasPendingEdits() const {
    return shown_ && current() != shownValues_;
}

void JobTreeEditor::checkName(const CodePage& codePage) const {
    checkEncodable(name, codePage);
}

JobNode* JobTreeEditor::storePendingEdits(const CodePage& codePage) {
    if (!hasPendingEdits())
        return nullptr;
    checkName(codePage);
    JobNode* written = shown_;
    updateSelected(written);
    if (stored_)
        stored_(written);
    return written;
}

void JobTreeEditor::showJob(JobNode* selected) {
    if (!selected)
        return;
    // Even a filling stopped by an unreadable value shows this job from now on: what the
    // editors hold then is what Update Selected would write.
    struct ShowOnExit {
        JobTreeEditor& editor;
        JobNode* node;
        ~ShowOnExit() { editor.show(node); }
    } showOnExit{*this, selected};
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
    // What the editors hold now is the start of another new job.
    shown_ = nullptr;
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
    show(selected);
    return true;
}

bool JobTreeEditor::deleteSelected(JobTree& tree, JobNode* selected) {
    if (!selected)
        return false;
    if (selected->isAncestorOf(shown_))
        shown_ = nullptr;
    selected->job().element().detach();
    tree.remove(selected);
    return true;
}

} // namespace kelvaro
