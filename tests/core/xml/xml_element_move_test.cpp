// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/error.h"
#include "core/xml/xml_collection.h"
#include "core/xml/xml_document.h"
#include "support/temp_folder.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>

namespace kelvaro {
namespace {

using ::testing::ElementsAre;
using testing::fixture;
using ::testing::HasSubstr;
using testing::readBytes;
using testing::TempFolder;
using testing::writeBytes;

// A small job tree: a branch with a nested subtree, a leaf, and a leaf whose attributes are
// not in alphabetical order, so that a move which rebuilt attributes would show.
constexpr const char* tree = "<Jobs>"
                             "<Job name=\"A\" done=\"False\" parallel=\"True\">"
                             "<Job name=\"A1\"/>"
                             "<Job name=\"A2\" place=\"Home\"><Job name=\"A2x\"/></Job>"
                             "</Job>"
                             "<Job name=\"B\"/>"
                             "<Job name=\"C\" z=\"1\" a=\"2\" m=\"3\"/>"
                             "</Jobs>";

// The element whose name attribute is the given text, searched depth first; "Jobs" is the
// root.
XmlElement find(const XmlDocument& document, std::string_view name) {
    // "Jobs" is returned at once because the search below only checks Job children and never
    // compares the root itself with the name.
    const XmlElement root = document.documentElement();
    if (name == "Jobs")
        return root;
    // Searches depth first and checks each child before going into it, so the first match in
    // document order wins; for "A2x" it visits A, A1, A2 and then A2x. std::function lets the
    // lambda call itself through the reference capture.
    std::function<XmlElement(XmlElement)> search = [&](XmlElement e) -> XmlElement {
        for (const XmlElement& c : e.children("Job")) {
            if (c.hasAttribute("name") && c.attribute("name") == name)
                return c;
            if (XmlElement found = search(c))
                return found;
        }
        // A null element means no match here; the check two lines up relies on it testing false,
        // so the search moves on to the next sibling.
        return XmlElement();
    };
    return search(root);
}

// ---- moves that succeed

enum class Move { Before, First, Last };

// One successful move; expected is the whole document as serialize() must write it, so any change
// in attribute order or nesting fails the case.
struct MoveCase {
    const char* name;
    const char* moved;
    Move move;
    // Before: the sibling to go before; First and Last: the new parent.
    const char* target;
    const char* expected;
};

// Printing only the case name keeps gtest's failure messages readable instead of dumping the raw
// bytes of the struct.
std::ostream& operator<<(std::ostream& out, const MoveCase& c) {
    return out << c.name;
}

class XmlElementMove : public ::testing::TestWithParam<MoveCase> {};

TEST_P(XmlElementMove, SerialisesTheMovedTreeAndKeepsTheHandle) {
    const MoveCase& c = GetParam();
    XmlDocument document;
    document.parse(tree);
    const XmlElement moved = find(document, c.moved);
    const XmlElement target = find(document, c.target);
    ASSERT_TRUE(moved);
    ASSERT_TRUE(target);
    // For Before the element lands in the target's parent; for First and Last the target is the
    // receiving element. Kept so the parent can be checked after the move.
    const XmlElement newParent = c.move == Move::Before ? target.parent() : target;

    switch (c.move) {
    case Move::Before:
        newParent.insertBefore(moved, target);
        break;
    case Move::First:
        newParent.prependChild(moved);
        break;
    case Move::Last:
        // A null reference makes insertBefore append, which is how the Last cases put an element
        // after the last child.
        newParent.insertBefore(moved, XmlElement());
        break;
    }

    // The expected text keeps C's attributes as z, a, m, so a move that recreated the element with
    // sorted attributes would not match.
    EXPECT_EQ(document.serialize(), c.expected);
    // The handle was taken before the move, so this shows the element is relinked rather than
    // copied to a new node.
    EXPECT_EQ(moved.attribute("name"), c.moved) << "the handle still reads the element";
    EXPECT_EQ(moved.parent(), newParent);
    if (c.move == Move::First) {
        EXPECT_EQ(moved.indexInParent(), 0);
    } else if (c.move == Move::Last) {
        // The index counts Job children: C appended under A, which holds A1 and A2, gives a count
        // of 3 and an index of 2.
        EXPECT_EQ(moved.indexInParent(), static_cast<int>(newParent.childCount("Job")) - 1);
    } else if (moved != target) {
        EXPECT_EQ(moved.indexInParent() + 1, target.indexInParent());
    }
}

// Three cases expect the source text back: A1 before its next sibling A2, B before itself, and A
// first under Jobs, where it already is first. When A2x leaves A2, the emptied A2 is written as a
// self-closing element.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlElementMove,
    ::testing::Values(
        MoveCase{"NestedSubtreeMovesBeforeASiblingOfItsParent", "A2", Move::Before, "B",
                 "<Jobs><Job name=\"A\" done=\"False\" parallel=\"True\"><Job name=\"A1\"/></Job>"
                 "<Job name=\"A2\" place=\"Home\"><Job name=\"A2x\"/></Job>"
                 "<Job name=\"B\"/><Job name=\"C\" z=\"1\" a=\"2\" m=\"3\"/></Jobs>"},
        MoveCase{"LastChildMovesToTheFrontOfItsOwnParent", "C", Move::First, "Jobs",
                 "<Jobs><Job name=\"C\" z=\"1\" a=\"2\" m=\"3\"/>"
                 "<Job name=\"A\" done=\"False\" parallel=\"True\"><Job name=\"A1\"/>"
                 "<Job name=\"A2\" place=\"Home\"><Job name=\"A2x\"/></Job></Job>"
                 "<Job name=\"B\"/></Jobs>"},
        MoveCase{"WholeBranchBecomesTheFirstChildOfALeaf", "A", Move::First, "C",
                 "<Jobs><Job name=\"B\"/><Job name=\"C\" z=\"1\" a=\"2\" m=\"3\">"
                 "<Job name=\"A\" done=\"False\" parallel=\"True\"><Job name=\"A1\"/>"
                 "<Job name=\"A2\" place=\"Home\"><Job name=\"A2x\"/></Job></Job>"
                 "</Job></Jobs>"},
        MoveCase{"DeepLeafMovesToTheTopBeforeItsGrandparent", "A2x", Move::Before, "A",
                 "<Jobs><Job name=\"A2x\"/>"
                 "<Job name=\"A\" done=\"False\" parallel=\"True\"><Job name=\"A1\"/>"
                 "<Job name=\"A2\" place=\"Home\"/></Job>"
                 "<Job name=\"B\"/><Job name=\"C\" z=\"1\" a=\"2\" m=\"3\"/></Jobs>"},
        MoveCase{"LaterSiblingMovesBeforeAnEarlierOne", "A2", Move::Before, "A1",
                 "<Jobs><Job name=\"A\" done=\"False\" parallel=\"True\">"
                 "<Job name=\"A2\" place=\"Home\"><Job name=\"A2x\"/></Job><Job name=\"A1\"/>"
                 "</Job><Job name=\"B\"/><Job name=\"C\" z=\"1\" a=\"2\" m=\"3\"/></Jobs>"},
        MoveCase{"ElementBeforeItsNextSiblingStaysWhereItIs", "A1", Move::Before, "A2", tree},
        MoveCase{"ElementBeforeItselfStaysWhereItIs", "B", Move::Before, "B", tree},
        MoveCase{"FirstChildAsFirstChildStaysWhereItIs", "A", Move::First, "Jobs", tree},
        MoveCase{"LeafMovesAfterTheLastChildOfABranch", "C", Move::Last, "A",
                 "<Jobs><Job name=\"A\" done=\"False\" parallel=\"True\"><Job name=\"A1\"/>"
                 "<Job name=\"A2\" place=\"Home\"><Job name=\"A2x\"/></Job>"
                 "<Job name=\"C\" z=\"1\" a=\"2\" m=\"3\"/></Job><Job name=\"B\"/></Jobs>"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- moves that are refused

struct RefusedCase {
    const char* name;
    const char* moved;
    Move move;
    const char* target;
    // Compared exactly with what(); an Error with other text fails, and an exception of another
    // type escapes to gtest.
    const char* errorText;
};

// Names the case in failure messages, as for MoveCase.
std::ostream& operator<<(std::ostream& out, const RefusedCase& c) {
    return out << c.name;
}

class XmlElementRefusedMove : public ::testing::TestWithParam<RefusedCase> {};

// A refused move throws before anything is unlinked: the document is as it was.
TEST_P(XmlElementRefusedMove, ThrowsAndLeavesTheDocumentUnchanged) {
    const RefusedCase& c = GetParam();
    XmlDocument document;
    document.parse(tree);
    const XmlElement moved = find(document, c.moved);
    const XmlElement target = find(document, c.target);
    ASSERT_TRUE(moved);
    ASSERT_TRUE(target);
    try {
        switch (c.move) {
        case Move::Before:
            // For Before the receiver is the target's parent; in BeforeItsOwnChild that is A
            // itself, because A1 is A's child.
            target.parent().insertBefore(moved, target);
            break;
        case Move::First:
            target.prependChild(moved);
            break;
        case Move::Last:
            target.insertBefore(moved, XmlElement());
            break;
        }
        // Reached only when the move did not throw; FAIL() returns from the test, so the document
        // check below is skipped.
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), c.errorText);
    }
    // Equal to the source text, which shows the refusal came before any node was unlinked.
    EXPECT_EQ(document.serialize(), tree);
}

// In every case the receiver is the moved element or one of its descendants: A under A, A2 after
// its own last child, A before A1 (into A), A under its grandchild A2x, and the root appended to
// B.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlElementRefusedMove,
    ::testing::Values(RefusedCase{"IntoItself", "A", Move::First, "A",
                                  "Cannot move an element into its own subtree"},
                      RefusedCase{"AfterItsOwnLastChild", "A2", Move::Last, "A2",
                                  "Cannot move an element into its own subtree"},
                      RefusedCase{"BeforeItsOwnChild", "A", Move::Before, "A1",
                                  "Cannot move an element into its own subtree"},
                      RefusedCase{"UnderAGrandchild", "A", Move::First, "A2x",
                                  "Cannot move an element into its own subtree"},
                      RefusedCase{"RootUnderOneOfItsElements", "Jobs", Move::Last, "B",
                                  "Cannot move an element into its own subtree"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(XmlElementRefusedMove, ReferenceMustBeAChildOfTheNewParent) {
    XmlDocument document;
    document.parse(tree);
    // A1 is a child of A, not of Jobs, so it cannot be the reference for an insert into Jobs even
    // though both are in the document.
    EXPECT_THROW(find(document, "Jobs").insertBefore(find(document, "B"), find(document, "A1")),
                 Error);
    EXPECT_EQ(document.serialize(), tree);
}

TEST(XmlElementRefusedMove, ElementOfAnotherDocumentOrNoElementIsRefused) {
    XmlDocument document;
    document.parse(tree);
    XmlDocument other;
    other.parse("<Jobs><Job name=\"X\"/></Jobs>");
    const XmlElement x = find(other, "X");
    EXPECT_THROW(find(document, "Jobs").prependChild(x), Error);
    // Refused even though the reference A1 is a valid child of A, because x belongs to the other
    // document.
    EXPECT_THROW(find(document, "A").insertBefore(x, find(document, "A1")), Error);
    // A null element can neither be moved nor receive a child.
    EXPECT_THROW(find(document, "Jobs").prependChild(XmlElement()), Error);
    EXPECT_THROW(XmlElement().prependChild(find(document, "B")), Error);
    EXPECT_EQ(document.serialize(), tree);
    // The other document also stays whole, so the refused moves did not unlink x there.
    EXPECT_EQ(other.serialize(), "<Jobs><Job name=\"X\"/></Jobs>");
}

// ---- taking an element out and putting it back

TEST(XmlElementDetach, DetachedSubtreeStaysUsableAndCanBeInsertedAgain) {
    XmlDocument document;
    document.parse(tree);
    const XmlElement root = document.documentElement();
    const XmlElement a = find(document, "A");
    const XmlElement a2 = find(document, "A2");
    const XmlElement a2x = find(document, "A2x");

    // detach() reports true when it takes the element out of its parent.
    ASSERT_TRUE(a2.detach());
    // A detached element has no parent element and an index of -1.
    EXPECT_TRUE(a2.parent().isNull());
    EXPECT_EQ(a2.indexInParent(), -1);
    EXPECT_EQ(a2x.parent(), a2) << "the subtree stays together";
    EXPECT_EQ(a.childCount("Job"), 1u);
    EXPECT_EQ(document.serialize(),
              "<Jobs><Job name=\"A\" done=\"False\" parallel=\"True\"><Job name=\"A1\"/></Job>"
              "<Job name=\"B\"/><Job name=\"C\" z=\"1\" a=\"2\" m=\"3\"/></Jobs>");
    // A second detach returns false because the element has no parent left to leave.
    EXPECT_FALSE(a2.detach()) << "already out";

    // A detached element can still be changed; the new attribute is written after the existing
    // place attribute.
    a2.setAttribute("done", "True");
    root.insertBefore(a2, find(document, "C"));
    EXPECT_EQ(a2.parent(), root);
    // Index 2 counts the Job children before it: A, B, then A2.
    EXPECT_EQ(a2.indexInParent(), 2);
    EXPECT_EQ(document.serialize(),
              "<Jobs><Job name=\"A\" done=\"False\" parallel=\"True\"><Job name=\"A1\"/></Job>"
              "<Job name=\"B\"/><Job name=\"A2\" place=\"Home\" done=\"True\">"
              "<Job name=\"A2x\"/></Job><Job name=\"C\" z=\"1\" a=\"2\" m=\"3\"/></Jobs>");
}

TEST(XmlElementDetach, RootCannotBeDetached) {
    XmlDocument document;
    document.parse(tree);
    // The document element has no parent to leave, and a null element has nothing to detach; both
    // return false without touching the text.
    EXPECT_FALSE(document.documentElement().detach());
    EXPECT_FALSE(XmlElement().detach());
    EXPECT_EQ(document.serialize(), tree);
}

// A detached element in the holder must never be taken for the root, also once the root has
// been recreated after the holder.
TEST(XmlElementDetach, DetachedElementsNeverReachTheSavedFile) {
    XmlDocument document;
    document.parse("<Jobs><Job name=\"A\"/><Job name=\"B\"/></Jobs>");
    const XmlElement a = find(document, "A");
    ASSERT_TRUE(a.detach());
    // After A is taken out, documentElement() still returns the file's root and not the element
    // holding A.
    EXPECT_EQ(document.documentElement().name(), "Jobs");
    document.documentElement().prependChild(a);
    ASSERT_TRUE(find(document, "B").detach());
    // B is still held out of the document, so only A, now back at the front, is written.
    EXPECT_EQ(document.serialize(), "<Jobs><Job name=\"A\"/></Jobs>");
}

// A file's own element of any name is the file's, never the program's holder of taken-out
// elements: it is saved, also when something has been taken out.
TEST(XmlElementDetach, AnElementOfTheFileIsNeverTakenForTheHolder) {
    // One input uses a root whose tag looks like a program name; the other adds a comment after
    // the root. Each must serialize unchanged before anything is taken out.
    for (const char* root :
         {"<kelvaro:detached><Job name=\"A\"/><Job name=\"B\"/></kelvaro:detached>",
          "<Jobs><Job name=\"A\"/><Job name=\"B\"/></Jobs><!-- x -->"}) {
        XmlDocument document;
        document.parse(root);
        EXPECT_EQ(document.serialize(), root);
        ASSERT_FALSE(document.documentElement().isNull());
        ASSERT_TRUE(find(document, "B").detach());
        // After B is detached it no longer appears, while A stays, so the file's own root is still
        // the one written.
        EXPECT_EQ(document.serialize().find("name=\"B\""), std::string::npos);
        EXPECT_NE(document.serialize().find("name=\"A\""), std::string::npos) << root;
    }
}

// ---- where an element is

TEST(XmlElementPosition, IndexCountsElementChildrenOnly) {
    XmlDocument document;
    document.parse("<r><!-- note --><a/>text<?pi x?><b/><x/><a/></r>");
    const XmlElement r = document.documentElement();
    const XmlElement firstA = r.child("a", 0);
    const XmlElement b = r.child("b", 0);
    const XmlElement secondA = r.child("a", 1);
    // Seven nodes: the comment, a, the text, the processing instruction, b, x and a.
    EXPECT_EQ(r.childNodeCount(), 7u) << "the other nodes are there";
    // indexInParent() counts element children only: the second a is at 3 among a, b, x, a.
    EXPECT_EQ(firstA.indexInParent(), 0);
    EXPECT_EQ(b.indexInParent(), 1);
    EXPECT_EQ(secondA.indexInParent(), 3);
    // With a tag the index counts only siblings of that tag, so the second a is at 1.
    EXPECT_EQ(secondA.indexInParent("a"), 1);
    // b is not an a, so it has no index among the a children.
    EXPECT_EQ(b.indexInParent("a"), -1) << "another tag";
    // The root has no parent element, so it has no index, with or without a tag.
    EXPECT_EQ(r.indexInParent(), -1) << "the root has no parent element";
    EXPECT_EQ(r.indexInParent("r"), -1);
}

TEST(XmlElementPosition, ParentOfRootChildAndGrandchild) {
    XmlDocument document;
    document.parse(tree);
    // The root's parent is null; the document node is not handed out as an element.
    EXPECT_TRUE(find(document, "Jobs").parent().isNull());
    EXPECT_EQ(find(document, "A").parent(), find(document, "Jobs"));
    EXPECT_EQ(find(document, "A2x").parent(), find(document, "A2"));
    EXPECT_EQ(find(document, "A2x").parent().parent(), find(document, "A"));
}

struct ContainsCase {
    const char* name;
    const char* outer;
    const char* inner;
    bool contains;
};

std::ostream& operator<<(std::ostream& out, const ContainsCase& c) {
    return out << c.name;
}

class XmlElementContains : public ::testing::TestWithParam<ContainsCase> {};

TEST_P(XmlElementContains, SelfAndDescendantsOnly) {
    const ContainsCase& c = GetParam();
    XmlDocument document;
    document.parse(tree);
    // For "Nowhere" find returns a null element, which no element contains.
    EXPECT_EQ(find(document, c.outer).contains(find(document, c.inner)), c.contains);
}

INSTANTIATE_TEST_SUITE_P(Cases, XmlElementContains,
                         ::testing::Values(ContainsCase{"Itself", "A", "A", true},
                                           ContainsCase{"Child", "A", "A1", true},
                                           ContainsCase{"Grandchild", "A", "A2x", true},
                                           ContainsCase{"RootHoldsEverything", "Jobs", "A2x", true},
                                           ContainsCase{"Parent", "A2", "A", false},
                                           ContainsCase{"Sibling", "A1", "A2", false},
                                           ContainsCase{"NephewOfASibling", "A1", "A2x", false},
                                           ContainsCase{"NoElement", "A", "Nowhere", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(XmlElementContains, DetachedElementIsNoLongerInItsOldAncestors) {
    XmlDocument document;
    document.parse(tree);
    const XmlElement a2 = find(document, "A2");
    ASSERT_TRUE(a2.detach());
    // Once detached, A2 is no longer found under A or under the root.
    EXPECT_FALSE(find(document, "A").contains(a2));
    EXPECT_FALSE(document.documentElement().contains(a2));
    // The detached subtree still holds its own child A2x.
    EXPECT_TRUE(a2.contains(a2.child("Job", 0)));
}

// Row only wraps an element and hands it back through element(), the item shape this test gives
// XmlCollection.
struct Row {
    explicit Row(XmlElement e) : element_(e) {}
    XmlElement element() const { return element_; }
    XmlElement element_;
};

// A stray element among the items must not shift the index that a tree view maps to a row.
TEST(XmlCollectionIndex, IndexOfMatchesTheItemOperator) {
    XmlDocument document;
    document.parse("<Jobs><Job name=\"A\"><Job name=\"A1\"/></Job><Note/><Job name=\"B\"/></Jobs>");
    const XmlCollection<Row> top(document.documentElement(), "Job");
    for (std::size_t i = 0; i < top.count(); ++i)
        EXPECT_EQ(top.indexOf(top[i]), static_cast<int>(i));
    // B is index 1, not 2: the Note between A and B is not a Job and takes no place in the
    // collection.
    EXPECT_EQ(top.indexOf(Row(find(document, "B"))), 1);
    // A1 is a Job under A, not under Jobs, so it is not an item here.
    EXPECT_EQ(top.indexOf(Row(find(document, "A1"))), -1) << "an item of another collection";
    EXPECT_EQ(top.indexOf(Row(document.documentElement().firstChild("Note"))), -1);
}

// ---- what reaches the file

TEST(XmlElementMoveLayout, IndentedDocumentStaysIndentedAfterAMove) {
    XmlDocument document;
    document.parse("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                   "<Jobs>\r\n"
                   "\t<Job name=\"A\" b=\"2\" a=\"1\">\r\n"
                   "\t\t<Job name=\"A1\" />\r\n"
                   "\t</Job>\r\n"
                   "\t<Job name=\"B\" />\r\n"
                   "</Jobs>\r\n");
    const XmlElement root = document.documentElement();
    // After the move, A and its child are indented one tab deeper, and B, written self-closing
    // before, now gets an opening and a closing tag on their own lines.
    find(document, "B").prependChild(find(document, "A"));
    EXPECT_EQ(document.serialize(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                    "<Jobs>\r\n"
                                    "\t<Job name=\"B\">\r\n"
                                    "\t\t<Job name=\"A\" b=\"2\" a=\"1\">\r\n"
                                    "\t\t\t<Job name=\"A1\" />\r\n"
                                    "\t\t</Job>\r\n"
                                    "\t</Job>\r\n"
                                    "</Jobs>\r\n");
    // Moving A back restores the source text byte for byte, including B's self-closing form with
    // its space before the slash.
    root.prependChild(find(document, "A"));
    EXPECT_EQ(document.serialize(), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                    "<Jobs>\r\n"
                                    "\t<Job name=\"A\" b=\"2\" a=\"1\">\r\n"
                                    "\t\t<Job name=\"A1\" />\r\n"
                                    "\t</Job>\r\n"
                                    "\t<Job name=\"B\" />\r\n"
                                    "</Jobs>\r\n");
}

// A file in a Chinese code page goes through a detach, a move and a move back and is written
// byte for byte as it was read, with its declaration, line ends and attribute order.
TEST(XmlElementMoveLayout, CodePageFileRoundTripsAfterMoveAndMoveBack) {
    TempFolder dir;
    const std::string original = readBytes(fixture("places/gb2312.xml"));
    // Works on a copy so that save() below never writes over the fixture.
    writeBytes(dir / "PLACES.xml", original);
    XmlDocument document;
    document.load(dir / "PLACES.xml");
    const XmlElement root = document.documentElement();
    const XmlElement office = root.child("Place", 0);
    const XmlElement canteen = root.child("Place", 1);
    ASSERT_EQ(office.attribute("Name"), "办公室");

    ASSERT_TRUE(office.detach());
    // Detaching and then appending puts the office after the canteen as the root's last Place.
    root.insertBefore(office, XmlElement());
    const std::string moved = document.serialize();
    EXPECT_THAT(moved, HasSubstr("encoding=\"GB2312\""));
    const std::size_t officeAt = moved.find("\xB0\xEC\xB9\xAB\xCA\xD2"); // 办公室 in GB2312
    const std::size_t canteenAt = moved.find("\xCA\xB3\xCC\xC3");        // 食堂 in GB2312
    ASSERT_NE(officeAt, std::string::npos);
    ASSERT_NE(canteenAt, std::string::npos);
    // The serialized bytes stay in the file's code page, so both names are found, with the canteen
    // now first.
    EXPECT_LT(canteenAt, officeAt);
    // With the tag the index counts only Place siblings, and the office is now second.
    EXPECT_EQ(office.indexInParent("Place"), 1);

    root.insertBefore(office, canteen);
    document.save(dir / "PLACES.xml");
    // Moving the office back before the canteen gives the original bytes on disk: declaration,
    // line ends and attributes as read.
    EXPECT_EQ(readBytes(dir / "PLACES.xml"), original);
    EXPECT_THAT(office.attributeNames(), ElementsAre("Name", "Comments"));
}

} // namespace
} // namespace kelvaro
