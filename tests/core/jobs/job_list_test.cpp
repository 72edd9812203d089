// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/jobs/job_list.h"
#include "core/jobs/job_tree.h"
#include "core/jobs/job_tree_editor.h"
#include "core/jobs/jobs_document.h"
#include "core/jobs/load_job_tree.h"
#include "core/places/open_place_names.h"
#include "core/places/places_document.h"
#include "core/places/places_list.h"
#include "jobs_test_files.h"
#include "places/places_text.h"

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using testing::findNode;
using testing::fixture;
using testing::job;
using testing::JobsFolder;
using testing::readBytes;
using testing::writeBytes;

// Fixture that loads a jobs file into a document, tree and editor, then builds the list of jobs
// that can be started next from that tree. The document object is made by the first reload, and
// later reloads of the same test reuse it.
class JobListTest : public ::testing::Test {
protected:
    // Writes the given job elements into a fresh folder, then builds tree and list from it.
    void load(std::string_view jobs) {
        files = std::make_unique<JobsFolder>(jobs);
        reload();
    }
    // Writes the bytes as the whole jobs file, so a fixture's own number format reaches the parser
    // unchanged.
    void loadFile(const std::string& bytes) {
        files = std::make_unique<JobsFolder>("");
        writeBytes(files->jobsFile, bytes);
        reload();
    }
    // Refresh: the tree anew (committing finished jobs), then the list.
    void reload(const JobListFilter& filter = {}) {
        // Made once only, so a reload after a tick works on the same document object.
        if (!document)
            document = std::make_unique<JobsDocument>(files->jobsFile);
        // The empty vector gives the editor no place names; the fixed time is what a commit stamps
        // into the day log, as the tick test reads back.
        loadJobTree(*document, tree, editor, {},
                    {files->dayLog, {2024, 5, 1, 10, 0, 0}, CodePage("UTF-8")});
        // The list is rebuilt only after the load, so jobs committed by it are already out of the
        // tree.
        list.rebuild(tree, filter);
    }
    // Captions in list order, each ticked row marked with " (ticked)", so one vector comparison
    // checks both order and ticks.
    std::vector<std::string> captions() const {
        std::vector<std::string> result;
        for (const JobRow& row : list.rows())
            result.push_back(row.caption + (row.ticked ? " (ticked)" : ""));
        return result;
    }

    // Holds the jobs file and the day log; each load replaces it.
    std::unique_ptr<JobsFolder> files;
    // Null until the first reload.
    std::unique_ptr<JobsDocument> document;
    JobTree tree;
    JobTreeEditor editor;
    JobList list;
};

// One ranking case: the name becomes the test name, jobs are top-level elements, order the
// expected captions.
struct RankCase {
    const char* name;
    std::string jobs;
    std::vector<std::string> order;
};

class JobRanking : public JobListTest, public ::testing::WithParamInterface<RankCase> {};

// Higher importance comes first, then lower difficulty: in three_leaves b leads with 1.3, and of
// the two 0.8s c's 0.2 beats a's 0.9.
TEST_P(JobRanking, MostImportantFirstThenEasiest) {
    load(GetParam().jobs);
    EXPECT_EQ(captions(), GetParam().order);
}

// In comma_and_point_mixed "1,2" ranks as 1.2 and "0,9" as 0.9, so c (1.2) comes before p (1.1)
// and d (0.9).
INSTANTIATE_TEST_SUITE_P(
    Cases, JobRanking,
    ::testing::Values(RankCase{"three_leaves",
                               job("a", "importance=\"0.8\" difficulty=\"0.9\"") +
                                   job("b", "importance=\"1.3\" difficulty=\"1.2\"") +
                                   job("c", "importance=\"0.8\" difficulty=\"0.2\""),
                               {"b", "c", "a"}},
                      // Equal keys keep the tree order, so the empty and unreadable values sort
                      // exactly where a written 0.8 does.
                      RankCase{"empty_and_unreadable_count_as_point_eight",
                               job("empty", "importance=\"\" difficulty=\"0.5\"") +
                                   job("abc", "importance=\"abc\" difficulty=\"0.5\"") +
                                   job("written", "importance=\"0.8\" difficulty=\"0.5\"") +
                                   job("higher", "importance=\"0.81\" difficulty=\"0.5\"") +
                                   job("easier", "importance=\"0.8\" difficulty=\"x\"") +
                                   job("harder", "importance=\"0.8\" difficulty=\"0.9\""),
                               {"higher", "empty", "abc", "written", "easier", "harder"}},
                      RankCase{"comma_and_point_mixed",
                               job("p", "importance=\"1.1\"") + job("c", "importance=\"1,2\"") +
                                   job("d", "importance=\"0,9\""),
                               {"c", "p", "d"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A file written under a comma locale ranks by its values, not as a row of 0.8s.
TEST_F(JobListTest, AFileWithCommaNumbersRanksByItsValues) {
    loadFile(readBytes(fixture("jobs/comma_numbers.xml")));
    // These captions only come in this order if the comma values are read; read as 0.8 each, they
    // would keep the file's order.
    EXPECT_EQ(captions(),
              (std::vector<std::string>{"Call the bank", "Water the plants", "Paint the fence"}));
}

// One tree shape and the captions of the rows it should list.
struct DoableCase {
    const char* name;
    std::string jobs;
    std::vector<std::string> rows;
};

class DoableJobs : public JobListTest, public ::testing::WithParamInterface<DoableCase> {};

// Only leaves are listed; a sequence lists its first branch, anything else every branch.
TEST_P(DoableJobs, ListsTheJobsThatCanBeStartedNext) {
    load(GetParam().jobs);
    EXPECT_EQ(captions(), GetParam().rows);
}

// Only the exact text "False" makes a sequence, so lowercase "false" in Q lists both C and D. A
// job whose sub-jobs are all done is listed itself once the load commits them, and a committed
// first job lets the sequence offer B.
INSTANTIATE_TEST_SUITE_P(
    Trees, DoableJobs,
    ::testing::Values(
        DoableCase{"empty_file", "", {}},
        DoableCase{"sequence_lists_its_first_sub_job",
                   job("S", "parallel=\"False\"", job("A") + job("B") + job("C")),
                   {"A"}},
        DoableCase{"parallel_lists_every_sub_job",
                   job("P", "parallel=\"True\"", job("A") + job("B")),
                   {"A", "B"}},
        DoableCase{"missing_or_other_parallel_counts_as_parallel",
                   job("P", "", job("A") + job("B")) +
                       job("Q", "parallel=\"false\"", job("C") + job("D")),
                   {"A", "B", "C", "D"}},
        DoableCase{"nested_parallel_first_in_a_sequence",
                   job("S", "parallel=\"False\"",
                       job("P", "parallel=\"True\"", job("P1") + job("P2")) + job("Later")),
                   {"P1", "P2"}},
        DoableCase{
            "a_job_becomes_a_leaf_when_its_sub_jobs_are_committed",
            job("P", "parallel=\"True\"", job("A", "done=\"True\"") + job("B", "done=\"True\"")),
            {"P"}},
        DoableCase{"sequence_after_its_first_is_committed",
                   job("S", "parallel=\"False\"", job("A", "done=\"True\"") + job("B") + job("C")),
                   {"B"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A tick stores "done" at once and nothing else: the row stays, the tree stays, nothing is
// logged. The next refresh commits the job and the sequence moves on.
TEST_F(JobListTest, ATickIsStoredAtOnceAndCommittedByTheNextRefresh) {
    // S's low importance puts Other first, so A is row 1, the index setTicked takes.
    load(job("S", "parallel=\"False\" importance=\"0.1\"", job("A") + job("B")) +
         job("Other", "importance=\"1.3\""));
    ASSERT_EQ(captions(), (std::vector<std::string>{"Other", "A"}));

    // Ticking row 1 writes "True" into A's job; the tree keeps all four nodes, S, A, B and Other,
    // and nothing is logged.
    list.setTicked(1, true);
    EXPECT_EQ(tree.nodeCount(), 4u);
    EXPECT_EQ(findNode(tree, "A")->job().done(), "True");
    EXPECT_EQ(captions(), (std::vector<std::string>{"Other", "A (ticked)"}));
    EXPECT_EQ(readBytes(files->dayLog), "");

    // Unticking writes "False" rather than dropping the attribute; the tick is then set again for
    // the refresh.
    list.setTicked(1, false);
    EXPECT_EQ(findNode(tree, "A")->job().done(), "False");
    list.setTicked(1, true);

    list.rebuild(tree, {}); // a rebuild alone still lists the ticked job
    EXPECT_EQ(captions(), (std::vector<std::string>{"Other", "A (ticked)"}));

    // The full reload commits the ticked A: its row goes, the sequence moves on to B, and one line
    // with the loader's time is logged.
    reload();
    EXPECT_EQ(captions(), (std::vector<std::string>{"Other", "B"}));
    EXPECT_EQ(readBytes(files->dayLog), "@2024-05-01/10:00:00/A\r\n");
}

// The notes column joins the job's comments with the place's note in parentheses. Home has no note
// and d no comments, hence "()"; b's unknown place and c's blank place add nothing.
TEST_F(JobListTest, TheColumnsShowNamePlaceAndNotesWithThePlaceNote) {
    load(job("a", "place=\"Market\" comments=\"bring bags\"") + job("b", "place=\"Nowhere\"") +
         job("c", "place=\" \"") + job("d", "place=\"Home\""));
    testing::TempFolder folder;
    test::PlaceText market = test::everyDay("Market", {});
    market.comments = "closes early";
    writeBytes(folder / "PLACES.xml", test::placesXml({market, test::everyDay("Home", {})}));
    PlacesDocument places(folder / "PLACES.xml");
    PlacesList placesList;
    placesList.load(places);
    // The filter here holds the places list, no open-place names, and the place filter off.
    list.rebuild(tree, {&placesList, nullptr, false});

    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].place, "Market");
    EXPECT_EQ(list[0].addOns, "bring bags(closes early)");
    EXPECT_EQ(list[1].addOns, "");
    EXPECT_EQ(list[2].addOns, "");
    EXPECT_EQ(list[3].addOns, "()");
}

// "Place Concerned" keeps the jobs whose place is open here, ignoring letter case.
TEST_F(JobListTest, ThePlaceFilterIgnoresLetterCaseAndDropsEmptyPlaces) {
    // Five jobs: two name Market in different letter case, one an empty place, one Office and one
    // no place at all.
    load(job("lower", "place=\"market\"") + job("exact", "place=\"Market\"") +
         job("empty", "place=\"\"") + job("elsewhere", "place=\"Office\"") + job("none"));
    testing::TempFolder folder;
    // The office is closed all day; the market includes nothing and is always open.
    writeBytes(folder / "PLACES.xml", test::placesXml({test::everyDay("Market", {0, 0, 23, 59}),
                                                       test::everyDay("Office", {9, 0, 8, 0})}));
    PlacesDocument places(folder / "PLACES.xml");
    OpenPlaceNames open;
    // Recomputed at midday, only the market counts as open.
    open.recompute(places, "Market", {2024, 5, 1, 12, 0, 0});
    ASSERT_EQ(open.names(), (std::vector<std::string>{"Market"}));

    // With the filter on, "market" and "Market" both match the open name; the empty place, the
    // closed Office and the job without a place are dropped.
    list.rebuild(tree, {nullptr, &open, true});
    EXPECT_EQ(captions(), (std::vector<std::string>{"lower", "exact"}));
    // The same open names with the filter off list all five jobs.
    list.rebuild(tree, {nullptr, &open, false});
    EXPECT_EQ(list.size(), 5u);
}

} // namespace
} // namespace kelvaro
