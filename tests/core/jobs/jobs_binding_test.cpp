// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/error.h"
#include "core/jobs/job_list.h"
#include "core/jobs/job_tree.h"
#include "core/jobs/job_tree_editor.h"
#include "core/jobs/jobs_document.h"
#include "core/jobs/load_job_tree.h"
#include "jobs_test_files.h"

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using testing::fixture;
using testing::job;
using testing::JobsFolder;
using testing::readBytes;
using testing::TempFolder;
using testing::writeBytes;

// Stamps every commit with the fixed moment 2024-05-01 10:00:00 and the UTF-8 code page, so a
// finished job committed into the day log is written with a known time.
JobCommitTarget commitInto(const std::filesystem::path& dayLog) {
    return {dayLog, {2024, 5, 1, 10, 0, 0}, CodePage("UTF-8")};
}

// The editor holds importance and difficulty in tenths: 10 is written "1" and 3 is written "0.3".
// The seven attributes always appear in the same order, whatever was set.
TEST(JobsBinding, ANewJobCarriesTheSevenAttributesInTheirOrder) {
    JobsFolder files("");
    JobsDocument document(files.jobsFile);
    JobTree tree;
    JobTreeEditor editor;
    // The new job's place is "Home", the first of the names given here.
    editor.resetAfterLoad({"Home", "Market"});
    editor.name = "Buy a lamp";
    editor.importance = 10;
    editor.difficulty = 3;
    // addJob writes the job into both the document and the tree, and gives null when it adds
    // nothing, so the assertion comes before any use of the node.
    const JobNode* node = editor.addJob(document, tree);

    ASSERT_NE(node, nullptr);
    const XmlElement element = node->job().element();
    EXPECT_EQ(element.attributeNames(),
              (std::vector<std::string>{"name", "comments", "done", "parallel", "importance",
                                        "difficulty", "place"}));
    EXPECT_EQ(element.attribute("importance"), "1");
    EXPECT_EQ(element.attribute("difficulty"), "0.3");
    EXPECT_EQ(element.attribute("done"), "False");
    EXPECT_EQ(element.attribute("parallel"), "False");
    EXPECT_EQ(element.attribute("place"), "Home");
}

// Reading an attribute a job lacks adds it empty, so the save writes it; a job with sub-jobs
// and no "parallel" counts as parallel.
TEST(JobsBinding, BuildingTheListAddsAMissingParallelEmpty) {
    JobsFolder files(job("Outer", "", job("A") + job("B")));
    JobsDocument document(files.jobsFile);
    JobTree tree;
    JobTreeEditor editor;
    // Nothing here is done, so the commit writes nothing to the day log.
    loadJobTree(document, tree, editor, {}, commitInto(files.dayLog));
    JobList list;
    // Outer has sub-jobs, so it is not a row itself; the two rows are A and B.
    list.rebuild(tree, {});

    EXPECT_EQ(list.size(), 2u);
    // Outer's file text has no "parallel", so this attribute comes from the list reading it.
    const XmlElement outer = document.root().job(0).element();
    ASSERT_TRUE(outer.hasAttribute("parallel"));
    document.save();
    // "done" is added empty in the same way, and it comes before "parallel" in the saved text.
    EXPECT_NE(readBytes(files.jobsFile).find("<Job name=\"Outer\" done=\"\" parallel=\"\">"),
              std::string::npos);
}

TEST(JobsBinding, OnlyTheExactFlagTextsCount) {
    JobsFolder files(job("lower", "done=\"true\"") + job("upper", "done=\"TRUE\"") +
                     job("finished", "done=\"True\"") +
                     job("seq", "parallel=\"false\"", job("S1") + job("S2")));
    JobsDocument document(files.jobsFile);
    JobTree tree;
    JobTreeEditor editor;
    loadJobTree(document, tree, editor, {}, commitInto(files.dayLog));
    JobList list;
    list.rebuild(tree, {});

    // Only "True" marks a job done, so "finished" alone is committed and dropped from the tree,
    // while "lower" and "upper" stay.
    EXPECT_EQ(testing::treeOutline(tree),
              (std::vector<std::string>{"lower", "upper", "seq", " S1", " S2"}));
    std::vector<std::string> captions;
    for (const JobRow& row : list.rows())
        captions.push_back(row.caption);
    // "false" in lower case is not the exact flag text, so seq's sub-jobs are listed as those of a
    // parallel job.
    EXPECT_EQ(captions, (std::vector<std::string>{"lower", "upper", "S1", "S2"}));
}

TEST(JobsDocument, AMissingFileStartsEmptyAndTheSaveCreatesIt) {
    TempFolder folder;
    JobsDocument document(folder / "JOBS.xml");
    // A missing file is no error: the root is empty and named TovinJobs.
    EXPECT_NO_THROW(document.load());
    EXPECT_EQ(document.root().count(), 0u);
    EXPECT_EQ(document.root().element().name(), "TovinJobs");

    document.root().add().setName("First");
    EXPECT_TRUE(document.save());
    // Nothing calls load() here; root() reads the file on first use.
    JobsDocument reread(folder / "JOBS.xml");
    EXPECT_EQ(reread.root().job(0).name(), "First");
}

// A file that exists but does not load is reported once and never overwritten; what is
// added meanwhile goes to the side file.
TEST(JobsDocument, AFileThatDoesNotLoadIsKeptAndAdditionsGoBeside) {
    struct Case {
        const char* what;
        const char* bytes;
    };
    // One file is broken XML and the other has the wrong root element; both must give the same
    // outcome.
    const Case cases[] = {
        {"not well-formed", "<?xml version=\"1.0\"?>\r\n<TovinJobs><Job name=\"A\"></TovinJobs>"},
        {"another root", "<?xml version=\"1.0\"?>\r\n<TovinPlaces Version=\"1.1\"/>\r\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        writeBytes(folder / "JOBS.xml", c.bytes);
        JobsDocument document(folder / "JOBS.xml");
        // The failure throws once and is kept in the file guard, and the root stays usable for
        // edits.
        EXPECT_THROW(document.load(), Error);
        EXPECT_TRUE(document.fileGuard().failed());
        EXPECT_NO_THROW(document.root()); // reported once, not read again

        document.root().add().setName("Added meanwhile");
        // save() reports success even though JOBS.xml is untouched, because the additions go to
        // JOBS.xml.unsaved.
        EXPECT_TRUE(document.save());
        EXPECT_EQ(readBytes(folder / "JOBS.xml"), c.bytes);
        EXPECT_NE(readBytes(folder / "JOBS.xml.unsaved").find("Added meanwhile"),
                  std::string::npos);
    }
}

// A file from an older installation keeps its declaration, code page and layout: loading,
// listing and saving without an edit writes the same bytes.
TEST(JobsDocument, AGb2312FileIsSavedByteForByteWhenNothingChanged) {
    // The folder's empty jobs file is replaced at once by the fixture's bytes.
    JobsFolder files("");
    const std::string original = readBytes(fixture("jobs/gb2312.xml"));
    writeBytes(files.jobsFile, original);
    JobsDocument document(files.jobsFile);
    JobTree tree;
    JobTreeEditor editor;
    loadJobTree(document, tree, editor, {}, commitInto(files.dayLog));
    JobList list;
    list.rebuild(tree, {});

    // The declaration's encoding is kept, so the save writes GB2312 again and does not convert to
    // UTF-8.
    EXPECT_EQ(document.document().declaredEncoding(), "GB2312");
    EXPECT_EQ(testing::treeOutline(tree),
              (std::vector<std::string>{"换护照", " 填表", " 交表", "买台灯"}));
    // Only two of the three leaf jobs become rows, and the sub-job 填表 comes first.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].caption, "填表");
    EXPECT_EQ(list[0].addOns, "");
    EXPECT_TRUE(document.save());
    // Loading, listing and committing must not change a single byte when nothing was edited.
    EXPECT_EQ(readBytes(files.jobsFile), original);
}

// Reserved attributes, unknown ones and the root's version survive an update of the job,
// in their places.
TEST(JobsDocument, AnUpdateKeepsReservedAndUnknownAttributes) {
    JobsFolder files("");
    writeBytes(files.jobsFile, readBytes(fixture("jobs/reserved.xml")));
    JobsDocument document(files.jobsFile);
    JobTree tree;
    JobTreeEditor editor;
    // The places given here match the fixture's place, so the editor keeps "Town hall" rather than
    // the first name in the list.
    loadJobTree(document, tree, editor, {"Town hall", "Home"}, commitInto(files.dayLog));
    JobNode* node = tree.topLevel(0);
    // showJob copies the node into the editor first, so fields not set below (difficulty 0.4,
    // place) are written back unchanged.
    editor.showJob(node);
    editor.name = "Renew the passport";
    editor.importance = 13;
    ASSERT_TRUE(editor.updateSelected(node));
    document.save();

    const std::string saved = readBytes(files.jobsFile);
    // The root's version attribute survives the save.
    EXPECT_NE(saved.find("<TovinJobs version=\"2.0\">"), std::string::npos);
    // Importance 13 is written as "1.3". The seven known attributes come first, and the reserved
    // and unknown ones follow in their original order.
    EXPECT_NE(saved.find("<Job name=\"Renew the passport\" comments=\"\" done=\"False\" "
                         "parallel=\"True\" importance=\"1.3\" difficulty=\"0.4\" "
                         "place=\"Town hall\" deadline_date=\"2024-06-30\" colour=\"red\" "
                         "type=\"errand\" />"),
              std::string::npos)
        << saved;
}

} // namespace
} // namespace kelvaro
