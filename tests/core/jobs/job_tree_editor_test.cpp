// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/error.h"
#include "core/jobs/job_tree.h"
#include "core/jobs/job_tree_editor.h"
#include "core/jobs/jobs_document.h"
#include "core/jobs/load_job_tree.h"
#include "core/shell/data_paths.h"
#include "core/shell/workspace.h"
#include "core/text/code_page.h"
#include "jobs_test_files.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using testing::documentOutline;
using testing::findNode;
using testing::job;
using testing::JobsFolder;
using testing::readBytes;
using testing::treeOutline;

const std::vector<std::string> places = {"Home", "Market", "Town hall"};

class JobTreeEditorTest : public ::testing::Test {
protected:
    void load(std::string_view jobs) {
        files = std::make_unique<JobsFolder>(jobs);
        document = std::make_unique<JobsDocument>(files->jobsFile);
        loadJobTree(*document, tree, editor, places,
                    {files->dayLog, {2024, 5, 1, 10, 0, 0}, CodePage("UTF-8")});
    }

    std::unique_ptr<JobsFolder> files;
    std::unique_ptr<JobsDocument> document;
    JobTree tree;
    JobTreeEditor editor;
};

// A finished job stays out of the tree with its unfinished sub-jobs; the commit logs only it.
TEST_F(JobTreeEditorTest, LoadingLeavesFinishedJobsOutAndCommitsThem) {
    load(job("Trip", "done=\"True\"", job("Pack", "done=\"False\"") + job("Go", "done=\"False\"")) +
         job("Stay", "done=\"False\"", job("Rest")));

    EXPECT_EQ(treeOutline(tree), (std::vector<std::string>{"Stay", " Rest"}));
    EXPECT_EQ(documentOutline(*document), (std::vector<std::string>{"Stay", " Rest"}));
    EXPECT_EQ(readBytes(files->dayLog), "@2024-05-01/10:00:00/Trip\r\n");
    EXPECT_EQ(editor.importance, 8);
    EXPECT_EQ(editor.difficulty, 8);
    EXPECT_EQ(editor.places.selected(), 0u);
}

struct ShowCase {
    const char* name;
    const char* attributes;
    int importance;
    int difficulty;
    const char* shownPlace;
    const char* storedImportance; // after Update Selected
    const char* storedDifficulty;
};

class ShowAndUpdate : public JobTreeEditorTest, public ::testing::WithParamInterface<ShowCase> {};

// What a click shows is what Update Selected stores back.
TEST_P(ShowAndUpdate, StoresWhatTheEditorsShow) {
    const ShowCase& c = GetParam();
    load(job("J", c.attributes));
    JobNode* node = tree.topLevel(0);
    editor.showJob(node);
    EXPECT_EQ(editor.importance, c.importance);
    EXPECT_EQ(editor.difficulty, c.difficulty);
    EXPECT_EQ(editor.places.selectedText(), c.shownPlace);

    ASSERT_TRUE(editor.updateSelected(node));
    EXPECT_EQ(node->job().importance(), c.storedImportance);
    EXPECT_EQ(node->job().difficulty(), c.storedDifficulty);
    EXPECT_EQ(node->job().place(), c.shownPlace);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShowAndUpdate,
    ::testing::Values(
        ShowCase{"fraction dropped", "importance=\"0.85\" difficulty=\"0.2\" place=\"Home\"", 8, 2,
                 "Home", "0.8", "0.2"},
        ShowCase{"clamped", "importance=\"5\" difficulty=\"-1\" place=\"Market\"", 13, 0, "Market",
                 "1.3", "0"},
        ShowCase{"empty values", "importance=\"\" place=\"Town hall\"", 8, 8, "Town hall", "0.8",
                 "0.8"},
        ShowCase{"comma", "importance=\"1,1\" difficulty=\"0,3\" place=\"Home\"", 11, 3, "Home",
                 "1.1", "0.3"},
        ShowCase{"place in other case", "place=\"MARKET\"", 8, 8, "Market", "0.8", "0.8"},
        ShowCase{"unknown place", "place=\"Moon\"", 8, 8, "Home", "0.8", "0.8"}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ')
                ch = '_';
        return name;
    });

// An unreadable value stops the filling at its slider: the editors before it show the job,
// the later ones keep what they held.
TEST_F(JobTreeEditorTest, AnUnreadableValueStopsTheFillingAtItsSlider) {
    load(job("J", "comments=\"note\" parallel=\"False\" importance=\"0.5\" difficulty=\"abc\" "
                  "place=\"Market\""));
    editor.name = "before";
    editor.parallel = true;
    editor.difficulty = 3;
    editor.places.select(2);
    try {
        editor.showJob(tree.topLevel(0));
        FAIL() << "the unreadable difficulty was accepted";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "'abc' is not a valid floating point value");
    }
    EXPECT_EQ(editor.name, "J");
    EXPECT_EQ(editor.comments, "note");
    EXPECT_FALSE(editor.parallel);
    EXPECT_EQ(editor.importance, 5);
    EXPECT_EQ(editor.difficulty, 3);
    EXPECT_EQ(editor.places.selectedText(), "Town hall");
}

TEST_F(JobTreeEditorTest, AddPutsTheJobAtTheEndOfTheTopLevelAndEmptiesNameAndNotes) {
    load(job("A", "", job("A1")) + job("B"));
    editor.name = "C";
    editor.comments = "notes";
    editor.parallel = true;
    const JobNode* added = editor.addJob(*document, tree); // whatever is selected

    ASSERT_NE(added, nullptr);
    EXPECT_EQ(treeOutline(tree), (std::vector<std::string>{"A", " A1", "B", "C"}));
    EXPECT_EQ(documentOutline(*document), (std::vector<std::string>{"A", " A1", "B", "C"}));
    EXPECT_EQ(added->job().comments(), "notes");
    EXPECT_EQ(editor.name, "");
    EXPECT_EQ(editor.comments, "");
    EXPECT_TRUE(editor.parallel);

    // An empty name adds nothing; a name of blanks is a name.
    editor.comments = "kept";
    EXPECT_EQ(editor.addJob(*document, tree), nullptr);
    EXPECT_EQ(editor.comments, "kept");
    editor.name = "  ";
    EXPECT_NE(editor.addJob(*document, tree), nullptr);
    EXPECT_EQ(tree.topLevelCount(), 4u);
}

TEST_F(JobTreeEditorTest, UpdateKeepsDoneAndTheSubJobs) {
    load(job("A", "done=\"False\" parallel=\"False\"", job("A1")));
    JobNode* node = tree.topLevel(0);
    node->job().setDone("True"); // ticked in the list meanwhile
    editor.name = "";
    editor.parallel = true;
    ASSERT_TRUE(editor.updateSelected(node));

    EXPECT_EQ(node->caption(), "");
    EXPECT_EQ(node->job().name(), "");
    EXPECT_EQ(node->job().done(), "True");
    EXPECT_EQ(node->job().parallel(), "True");
    EXPECT_EQ(node->job().count(), 1u);
}

TEST_F(JobTreeEditorTest, DeleteRemovesTheSubtreeAndLogsNothing) {
    load(job("A", "", job("A1", "", job("A1a")) + job("A2")) + job("B"));
    ASSERT_TRUE(editor.deleteSelected(tree, findNode(tree, "A1")));

    EXPECT_EQ(treeOutline(tree), (std::vector<std::string>{"A", " A2", "B"}));
    EXPECT_EQ(documentOutline(*document), (std::vector<std::string>{"A", " A2", "B"}));
    EXPECT_EQ(tree.nodeCount(), 3u);
    EXPECT_EQ(readBytes(files->dayLog), "");
}

TEST_F(JobTreeEditorTest, UpdateAndDeleteWithoutASelectionChangeNothing) {
    load(job("A"));
    const std::string before = document->document().serialize();
    EXPECT_FALSE(editor.updateSelected(nullptr));
    EXPECT_FALSE(editor.deleteSelected(tree, nullptr));
    EXPECT_EQ(document->document().serialize(), before);
    EXPECT_STREQ(JobTreeEditor::noJobToModify, "No job is selected to modify.");
    EXPECT_STREQ(JobTreeEditor::noJobToDelete, "No job is selected to delete");
}

// ---- edits are never dropped without a word

struct PendingCase {
    const char* name;
    std::function<void(JobTreeEditor&)> change;
    std::function<bool(const XmlJob&)> written;
};

class PendingEdits : public JobTreeEditorTest, public ::testing::WithParamInterface<PendingCase> {};

// Each editor changed after a job was shown is an edit of that job until it is written, and
// writing it is what Update Selected writes.
TEST_P(PendingEdits, AnyEditorChangedSinceTheJobWasShownIsWrittenIntoIt) {
    load(job("A", "comments=\"c\" parallel=\"True\" importance=\"0.5\" difficulty=\"0.5\" "
                  "place=\"Home\"") +
         job("B"));
    JobNode* a = tree.topLevel(0);
    editor.showJob(a);
    EXPECT_FALSE(editor.hasPendingEdits());
    GetParam().change(editor);
    EXPECT_TRUE(editor.hasPendingEdits());

    EXPECT_EQ(editor.storePendingEdits(CodePage("UTF-8")), a);
    EXPECT_TRUE(GetParam().written(a->job()));
    EXPECT_EQ(a->caption(), a->job().name());
    EXPECT_FALSE(editor.hasPendingEdits());
    EXPECT_EQ(editor.storePendingEdits(CodePage("UTF-8")), nullptr);
    EXPECT_EQ(tree.topLevel(1)->job().name(), "B");
}

INSTANTIATE_TEST_SUITE_P(
    EachEditor, PendingEdits,
    ::testing::Values(PendingCase{"name", [](JobTreeEditor& e) { e.name = "A renamed"; },
                                  [](const XmlJob& j) { return j.name() == "A renamed"; }},
                      PendingCase{"notes", [](JobTreeEditor& e) { e.comments = "call first"; },
                                  [](const XmlJob& j) { return j.comments() == "call first"; }},
                      PendingCase{"parallel", [](JobTreeEditor& e) { e.parallel = false; },
                                  [](const XmlJob& j) { return j.parallel() == "False"; }},
                      PendingCase{"importance", [](JobTreeEditor& e) { e.importance = 12; },
                                  [](const XmlJob& j) { return j.importance() == "1.2"; }},
                      PendingCase{"difficulty", [](JobTreeEditor& e) { e.difficulty = 1; },
                                  [](const XmlJob& j) { return j.difficulty() == "0.1"; }},
                      PendingCase{"place", [](JobTreeEditor& e) { e.places.select(2); },
                                  [](const XmlJob& j) { return j.place() == "Town hall"; }}),
    [](const auto& info) { return std::string(info.param.name); });

// The editors belong to no job before one is shown, after Add (they start the next job) and
// once the shown job's branch is deleted or the tree is loaded anew.
TEST_F(JobTreeEditorTest, NothingIsPendingWithoutAShownJob) {
    load(job("A", "", job("A1")) + job("B"));
    editor.name = "typed";
    EXPECT_FALSE(editor.hasPendingEdits());

    editor.showJob(findNode(tree, "A1"));
    editor.name = "A1 changed";
    ASSERT_TRUE(editor.deleteSelected(tree, findNode(tree, "A")));
    EXPECT_EQ(editor.shownJob(), nullptr);
    EXPECT_FALSE(editor.hasPendingEdits());

    editor.showJob(findNode(tree, "B"));
    editor.name = "C";
    ASSERT_NE(editor.addJob(*document, tree), nullptr);
    EXPECT_EQ(editor.shownJob(), nullptr);
    EXPECT_EQ(findNode(tree, "B")->job().name(), "B") << "Add made a new job of the edits";

    editor.showJob(findNode(tree, "B"));
    editor.comments = "x";
    editor.resetAfterLoad(places);
    EXPECT_EQ(editor.shownJob(), nullptr);
}

// Entering the page refills the place choices; a choice lost because its place was deleted
// is no edit of the shown job, a place the user chose stays one.
TEST_F(JobTreeEditorTest, APlaceChoiceLostWithItsPlaceIsNoEdit) {
    load(job("A", "place=\"Market\""));
    editor.showJob(tree.topLevel(0));
    editor.refillPlaceChoices({"Home", "Town hall"});
    EXPECT_EQ(editor.places.selected(), std::nullopt);
    EXPECT_FALSE(editor.hasPendingEdits());

    editor.places.select(1);
    editor.refillPlaceChoices({"Garden", "Home", "Town hall"});
    EXPECT_EQ(editor.places.selectedText(), "Town hall");
    EXPECT_TRUE(editor.hasPendingEdits());
}

// Update Selected on a job reached with the keyboard makes it the shown job.
TEST_F(JobTreeEditorTest, UpdateSelectedMakesTheJobTheShownOne) {
    load(job("A") + job("B"));
    editor.showJob(tree.topLevel(0));
    editor.name = "B2";
    ASSERT_TRUE(editor.updateSelected(tree.topLevel(1)));
    EXPECT_EQ(editor.shownJob(), tree.topLevel(1));
    EXPECT_FALSE(editor.hasPendingEdits());
    EXPECT_EQ(tree.topLevel(0)->job().name(), "A");
}

// A name the day log's code page cannot hold is refused as it is entered, naming the
// character: the job keeps its name, and the edit stays pending to be changed.
TEST_F(JobTreeEditorTest, ANameTheDayLogCannotHoldIsRefusedAndStaysPending) {
    load(job("Run"));
    JobNode* run = tree.topLevel(0);
    editor.showJob(run);
    editor.name = "Run \xF0\x9F\x8F\x83";
    const CodePage gbk("GBK");
    try {
        editor.storePendingEdits(gbk);
        FAIL() << "an emoji was accepted under GBK";
    } catch (const Error& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("U+1F3C3"));
    }
    EXPECT_THROW(editor.checkName(gbk), Error);
    EXPECT_EQ(run->job().name(), "Run");
    EXPECT_TRUE(editor.hasPendingEdits());

    editor.name = "Run \xE8\xB7\x91";
    EXPECT_NO_THROW(editor.checkName(gbk));
    EXPECT_EQ(editor.storePendingEdits(gbk), run);
    EXPECT_EQ(run->job().name(), "Run \xE8\xB7\x91");
}

// The save of the jobs writes what the editors hold into the shown job; a name that cannot
// be written is said after the file is written, and stays in the editors.
TEST(JobsWorkspaceSave, TheEditorsPendingEditsAreSavedOrReported) {
    testing::TempFolder folder;
    std::filesystem::create_directories(folder / "dat");
    testing::writeBytes(folder.path() / dataPaths::jobs,
                        testing::jobsXml(job("Walk") + job("Read")));
    testing::writeBytes(folder.path() / dataPaths::done, "");
    Workspace workspace(folder.path());
    workspace.settings().codePage = "GBK";
    workspace.applyCodePage();
    workspace.loadJobTree({2024, 5, 1, 10, 0, 0});
    JobTreeEditor& editor = workspace.jobTreeEditor();
    std::vector<std::string> written;
    editor.setStoreListener([&](JobNode* node) { written.push_back(node->caption()); });

    editor.showJob(workspace.jobTree().topLevel(0));
    editor.comments = "after dinner";
    EXPECT_TRUE(workspace.saveJobs());
    EXPECT_THAT(readBytes(folder.path() / dataPaths::jobs),
                ::testing::ContainsRegex("<Job name=\"Walk\"[^>]* comments=\"after dinner\""));
    EXPECT_EQ(written, std::vector<std::string>{"Walk"});

    editor.showJob(workspace.jobTree().topLevel(1));
    editor.name = "Read \xF0\x9F\x93\x96";
    editor.comments = "chapter 3";
    EXPECT_THROW(workspace.saveJobs(), Error);
    EXPECT_THAT(readBytes(folder.path() / dataPaths::jobs),
                ::testing::ContainsRegex("<Job name=\"Walk\"[^>]* comments=\"after dinner\""));
    EXPECT_EQ(workspace.jobTree().topLevel(1)->job().name(), "Read");
    EXPECT_TRUE(editor.hasPendingEdits());
}

// Entering the page keeps the selected place by its exact name; a load selects the first.
TEST(PlaceChoices, RefillKeepsTheSelectedNameExactly) {
    JobTreeEditor editor;
    editor.resetAfterLoad({"Home", "Market"});
    editor.places.select(1);
    editor.refillPlaceChoices({"Garden", "Market", "Home"});
    EXPECT_EQ(editor.places.selectedText(), "Market");

    editor.refillPlaceChoices({"Garden", "MARKET"});
    EXPECT_EQ(editor.places.selected(), std::nullopt);

    // With none selected the first entry stands in.
    editor.refillPlaceChoices({"Home", "Garden"});
    EXPECT_EQ(editor.places.selectedText(), "Garden");

    editor.resetAfterLoad({});
    EXPECT_EQ(editor.places.selected(), std::nullopt);
    EXPECT_EQ(editor.places.selectedText(), "");
}

} // namespace
} // namespace kelvaro
