// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/error.h"
#include "core/shell/workspace.h"
#include "core/shell/workspace_views.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kelvaro {
namespace {

// A view that writes down what it saw around each change, and whether the change had
// happened by then.
struct Recorder {
    // Entries in the order the wraps ran, each with the state value when one was given.
    std::vector<std::string> seen;
    // The returned wrap records before and after calling apply. On a throw it records the failure
    // and rethrows, so the caller of change still sees it.
    WorkspaceViews::Wrap wrap(const std::string& name, const int* state = nullptr) {
        return [this, name, state](const WorkspaceViews::Change& apply) {
            seen.push_back(name + " before" + (state ? " " + std::to_string(*state) : ""));
            try {
                apply();
            } catch (...) {
                seen.push_back(name + " after a failure");
                throw;
            }
            seen.push_back(name + " after" + (state ? " " + std::to_string(*state) : ""));
        };
    }
};

// Views of one part nest: the first one followed is outermost, so its "before" comes first and its
// "after" last, and the change runs once inside them all. The places view is never called.
TEST(WorkspaceViews, EveryViewOfThePartWrapsTheChangeWhichRunsOnce) {
    WorkspaceViews views;
    Recorder r;
    int state = 0;
    views.follow(WorkspacePart::Trivia, r.wrap("list", &state));
    views.follow(WorkspacePart::Places, r.wrap("places"));
    views.follow(WorkspacePart::Trivia, r.wrap("essay", &state));
    views.change(WorkspacePart::Trivia, [&] { ++state; });
    EXPECT_EQ(state, 1);
    EXPECT_EQ(r.seen, (std::vector<std::string>{"list before 0", "essay before 0", "essay after 1",
                                                "list after 1"}));
}

// With no view the change runs directly, followed is false, and store returns false because
// nothing can store.
TEST(WorkspaceViews, WithoutAViewTheChangeJustRuns) {
    WorkspaceViews views;
    int state = 0;
    views.change(WorkspacePart::JobTree, [&] { ++state; });
    EXPECT_EQ(state, 1);
    EXPECT_FALSE(views.followed(WorkspacePart::JobTree));
    EXPECT_FALSE(views.store(WorkspacePart::DiaryPage));
}

// An exception from the change unwinds through every view, innermost first, and then leaves
// change.
TEST(WorkspaceViews, AFailedChangeIsShownByEveryViewAndPassedOn) {
    WorkspaceViews views;
    Recorder r;
    views.follow(WorkspacePart::Places, r.wrap("a"));
    views.follow(WorkspacePart::Places, r.wrap("b"));
    EXPECT_THROW(views.change(WorkspacePart::Places, [] { throw Error("PLACES.xml is cut short"); }),
                 Error);
    EXPECT_EQ(r.seen, (std::vector<std::string>{"a before", "b before", "b after a failure",
                                                "a after a failure"}));
}

// unfollow with the Id from follow drops that view at once. A view added while a change runs does
// not wrap that change, only later ones, where it nests inside the views added before it.
TEST(WorkspaceViews, AViewThatGoesStopsFollowingAndOneThatComesDuringAChangeWaits) {
    WorkspaceViews views;
    Recorder r;
    const WorkspaceViews::Id gone = views.follow(WorkspacePart::Review, r.wrap("gone"));
    views.follow(WorkspacePart::Review, r.wrap("stays"));
    views.unfollow(gone);
    views.change(WorkspacePart::Review, [&] { views.follow(WorkspacePart::Review, r.wrap("new")); });
    EXPECT_EQ(r.seen, (std::vector<std::string>{"stays before", "stays after"}));
    r.seen.clear();
    views.change(WorkspacePart::Review, [] {});
    EXPECT_EQ(r.seen, (std::vector<std::string>{"stays before", "new before", "new after",
                                                "stays after"}));
}

// A view with just a wrap counts for followed but not for store; store calls the store callbacks
// and returns true only when one was given.
TEST(WorkspaceViews, OnlyViewsThatHoldSomethingStoreIt) {
    WorkspaceViews views;
    std::vector<std::string> stored;
    views.follow(WorkspacePart::DiaryPage, [](const WorkspaceViews::Change& apply) { apply(); });
    EXPECT_TRUE(views.followed(WorkspacePart::DiaryPage));
    EXPECT_FALSE(views.store(WorkspacePart::DiaryPage));
    views.follow(
        WorkspacePart::DiaryPage, [](const WorkspaceViews::Change& apply) { apply(); },
        [&] { stored.push_back("typed text"); });
    EXPECT_TRUE(views.store(WorkspacePart::DiaryPage));
    EXPECT_EQ(stored, std::vector<std::string>{"typed text"});
}

// The workspace tells its views of what it loads and counts, whoever asks for it.
class WorkspaceTellsItsViews : public ::testing::Test {
protected:
    void SetUp() override {
        // The random seed and the test name keep runs apart, and any folder left by an earlier run
        // is removed first.
        root_ = std::filesystem::temp_directory_path() /
                ("kelvaro-views-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "dat");
    }
    void TearDown() override { std::filesystem::remove_all(root_); }
    void write(const std::string& name, const std::string& text) {
        // Binary mode keeps "\r\n" exactly as written on every platform.
        std::ofstream(root_ / "dat" / name, std::ios::binary) << text;
    }
    std::filesystem::path root_;
};

// With no view on trivia, saveTrivia returns true yet leaves the hand-edited file alone, so a save
// writes only trivia that a view shows.
TEST_F(WorkspaceTellsItsViews, TriviaAreShownAfterALoadAndCommittedByASaveOnlyWhenShown) {
    write("todo.lst", "water plants\r\n");
    write("done.lst", "");
    Workspace workspace(root_);
    workspace.settings().codePage = "UTF-8";
    workspace.applyCodePage();
    std::vector<std::size_t> shownRows;
    workspace.loadTrivia();
    std::ofstream(root_ / "dat" / "todo.lst", std::ios::binary) << "changed by hand\r\n";
    // Nobody shows the trivia: the save leaves the file as it is.
    EXPECT_TRUE(workspace.saveTrivia({2026, 12, 14, 9, 0, 0}));
    std::ifstream kept(root_ / "dat" / "todo.lst", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "changed by hand\r\n");

    // Once a view follows trivia, the load and the save both run through its wrap, which records
    // the row count after each: one row both times.
    workspace.views().follow(WorkspacePart::Trivia, [&](const WorkspaceViews::Change& apply) {
        apply();
        shownRows.push_back(workspace.trivia().size());
    });
    workspace.loadTrivia();
    EXPECT_TRUE(workspace.saveTrivia({2026, 12, 14, 9, 0, 0}));
    EXPECT_EQ(shownRows, (std::vector<std::size_t>{1, 1}));
}

} // namespace
} // namespace kelvaro
