#include "core/error.h"
#include "core/jobs/job_tree.h"
#include "core/jobs/job_tree_editor.h"
#include "core/jobs/jobs_document.h"
#include "core/jobs/load_job_tree.h"
#include "jobs_test_files.h"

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
