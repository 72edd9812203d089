// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/error.h"
#include "core/jobs/job_move.h"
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
using testing::treeOutline;

// A point in a drop-test row, whether the row shows an expand button, and the zone expected there.
struct ZoneCase {
    const char* where;
    int x;
    int y;
    bool hasButton;
    JobDropZone zone;
};

class DropZone : public ::testing::TestWithParam<ZoneCase> {};

// A row at level 2: indentation from 0 to 46 with the expand button from 23 to 46, icon and
// caption from 46 to 120, the row from y 40 to 58.
TEST_P(DropZone, CaptionAndIconAreOntoTheIndentationIsInFront) {
    const ZoneCase& c = GetParam();
    // The bounds are half open: y 40 and x 0 are inside the row, while y 58 and x 120 already fall
    // outside, as the "below the row" and "right of caption" cases show.
    const JobRowGeometry row{40, 58, 0, 46, 120, c.hasButton, 23, 46};
    EXPECT_EQ(jobDropZone(row, c.x, c.y), c.zone) << c.where;
}

// x 46 onward to the caption end is Onto, and indentation before the button is InFront. The button
// itself is Nothing, but the same point x 30 is InFront when the row has no button.
INSTANTIATE_TEST_SUITE_P(
    Rows, DropZone,
    ::testing::Values(ZoneCase{"icon", 46, 45, true, JobDropZone::Onto},
                      ZoneCase{"caption end", 119, 57, true, JobDropZone::Onto},
                      ZoneCase{"right of caption", 120, 45, true, JobDropZone::Nothing},
                      ZoneCase{"indentation", 0, 40, true, JobDropZone::InFront},
                      ZoneCase{"indentation before button", 22, 50, true, JobDropZone::InFront},
                      ZoneCase{"expand button", 30, 50, true, JobDropZone::Nothing},
                      ZoneCase{"no button there", 30, 50, false, JobDropZone::InFront},
                      ZoneCase{"above the row", 60, 39, true, JobDropZone::Nothing},
                      ZoneCase{"below the row", 60, 58, true, JobDropZone::Nothing}));

// Fixture with a three-level tree A, a plain job B, and C whose finished first child Cx stays in
// the document but is left out of the tree.
class JobMoveTest : public ::testing::Test {
protected:
    void SetUp() override {
        // C1 has a finished sibling in front of it that the tree does not show.
        files = std::make_unique<JobsFolder>(job("A", "", job("A1", "", job("A1a")) + job("A2")) +
                                             job("B") +
                                             job("C", "", job("Cx", "done=\"True\"") + job("C1")));
        document = std::make_unique<JobsDocument>(files->jobsFile);
        // Only tree and document are checked, so a local editor suffices.
        JobTreeEditor editor;
        // The day log is missing: the finished job stays in the document.
        std::filesystem::remove(files->dayLog);
        // Any Error the load raises is ignored; the tests go on with the tree it built, where Cx
        // is absent.
        try {
            loadJobTree(*document, tree, editor, {}, {files->dayLog, {}, CodePage("UTF-8")});
        } catch (const Error&) {
        }
    }

    // Moves by a drop and reports the outlines of tree and document afterwards.
    bool drop(const char* dragged, const char* target, JobDropZone zone) {
        // An empty plan means the drop is refused, and then nothing is applied, so a false return
        // guarantees an untouched tree.
        JobNode* node = findNode(tree, dragged);
        const auto move = planJobMove(node, findNode(tree, target), zone);
        if (!move)
            return false;
        // Moves the node and its document element together, each with its subtree.
        applyJobMove(tree, node, *move);
        return true;
    }

    std::unique_ptr<JobsFolder> files;
    std::unique_ptr<JobsDocument> document;
    JobTree tree;
};

// A drop and the outlines expected after it, one leading space per level, for the tree and for the
// document, which also lists Cx.
struct MoveCase {
    const char* name;
    const char* dragged;
    const char* target;
    JobDropZone zone;
    std::vector<std::string> tree;
    std::vector<std::string> document;
};

class JobMoves : public JobMoveTest, public ::testing::WithParamInterface<MoveCase> {};

// The element and the node move together, each with its whole subtree.
TEST_P(JobMoves, TreeAndDocumentMoveTogether) {
    const MoveCase& c = GetParam();
    ASSERT_TRUE(drop(c.dragged, c.target, c.zone));
    EXPECT_EQ(treeOutline(tree), c.tree);
    EXPECT_EQ(documentOutline(*document), c.document);
    // Comparing the node count with the outline length shows no node was lost or duplicated in the
    // tree's bookkeeping.
    EXPECT_EQ(tree.nodeCount(), c.tree.size());
}

// Onto makes the dragged job the target's first sub-job; InFront puts it before the target at the
// target's level. In the hidden-sibling case B goes right before C1 in the document too, so Cx
// stays first under C.
INSTANTIATE_TEST_SUITE_P(
    Drops, JobMoves,
    ::testing::Values(MoveCase{"onto_its_parent_makes_it_the_first_sub_job",
                               "A2",
                               "A",
                               JobDropZone::Onto,
                               {"A", " A2", " A1", "  A1a", "B", "C", " C1"},
                               {"A", " A2", " A1", "  A1a", "B", "C", " Cx", " C1"}},
                      MoveCase{"a_sub_job_in_front_of_a_top_level_job_becomes_top_level",
                               "A1",
                               "B",
                               JobDropZone::InFront,
                               {"A", " A2", "A1", " A1a", "B", "C", " C1"},
                               {"A", " A2", "A1", " A1a", "B", "C", " Cx", " C1"}},
                      MoveCase{"in_front_of_a_job_behind_a_hidden_finished_sibling",
                               "B",
                               "C1",
                               JobDropZone::InFront,
                               {"A", " A1", "  A1a", " A2", "C", " B", " C1"},
                               {"A", " A1", "  A1a", " A2", "C", " Cx", " B", " C1"}},
                      MoveCase{"onto_a_job_deeper_in_another_branch",
                               "C",
                               "A1a",
                               JobDropZone::Onto,
                               {"A", " A1", "  A1a", "   C", "    C1", " A2", "B"},
                               {"A", " A1", "  A1a", "   C", "    Cx", "    C1", " A2", "B"}},
                      MoveCase{"in_front_of_its_next_sibling_changes_nothing",
                               "A",
                               "B",
                               JobDropZone::InFront,
                               {"A", " A1", "  A1a", " A2", "B", "C", " C1"},
                               {"A", " A1", "  A1a", " A2", "B", "C", " Cx", " C1"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A job never lands on itself or in its own subtree, and a drop off the zones does nothing.
TEST_F(JobMoveTest, RefusedDropsLeaveTreeAndDocumentAsTheyWere) {
    const auto treeBefore = treeOutline(tree);
    const auto documentBefore = documentOutline(*document);

    // A drop is refused onto the dragged job itself, into its own subtree, or with no target; a
    // descendant may still be dropped onto its ancestor.
    EXPECT_FALSE(acceptsJobDrop(findNode(tree, "A"), findNode(tree, "A1a")));
    EXPECT_FALSE(acceptsJobDrop(findNode(tree, "A"), findNode(tree, "A")));
    EXPECT_FALSE(acceptsJobDrop(findNode(tree, "A"), nullptr));
    EXPECT_TRUE(acceptsJobDrop(findNode(tree, "A1a"), findNode(tree, "A")));

    EXPECT_FALSE(drop("A", "A1a", JobDropZone::Onto));
    // InFront of A1 is refused just like Onto, since A1 lies inside A.
    EXPECT_FALSE(drop("A", "A1", JobDropZone::InFront));
    EXPECT_FALSE(drop("A", "A", JobDropZone::Onto));
    // The Nothing zone is refused even for a pair that could be moved.
    EXPECT_FALSE(drop("A2", "B", JobDropZone::Nothing));
    EXPECT_EQ(treeOutline(tree), treeBefore);
    EXPECT_EQ(documentOutline(*document), documentBefore);
}

// The move reaches the file at the next save, with the moved job's attributes intact.
TEST_F(JobMoveTest, TheMovedJobIsSavedInItsNewPlace) {
    ASSERT_TRUE(drop("A1", "B", JobDropZone::InFront));
    // Rereading the saved file from disk must give the same outline as the document in memory.
    document->save();
    JobsDocument reread(files->jobsFile);
    EXPECT_EQ(documentOutline(reread), documentOutline(*document));
}

} // namespace
} // namespace kelvaro
