// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/error.h"
#include "core/places/places_document.h"
#include "core/places/places_list.h"
#include "core/xml/xml_document.h"
#include "temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using test::fixture;
using test::readBytes;
using test::TempDir;
using test::writeBytes;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// The document is taken by reference so the parsed tree stays with the caller; the returned
// binding wraps its root element.
XmlTovinPlaces parsedRoot(XmlDocument& document, std::string_view text) {
    document.parse(text);
    return XmlTovinPlaces(document.documentElement());
}

// Of the four child nodes, two Places, a comment and an Other, only the Places are counted and
// indexed by place().
TEST(PlacesBinding, CollectionSeesOnlyItsItemTagButChildNodesSeeAll) {
    XmlDocument document;
    const XmlTovinPlaces root =
        parsedRoot(document, "<TovinPlaces Version=\"1.1\"><Place Name=\"A\"/><!-- note --><Other/>"
                             "<Place Name=\"B\"/></TovinPlaces>");
    EXPECT_EQ(root.count(), 2u);
    EXPECT_EQ(root.place(1).name(), "B");
    EXPECT_EQ(root.element().childNodeCount(), 4u);
    // Index 2 is past the second Place and throws Error, even though the root has four child
    // nodes.
    EXPECT_THROW(root.place(2), Error);
}

TEST(PlacesBinding, AddAppendsAfterTheLastChildWhateverItsTag) {
    XmlDocument document;
    const XmlTovinPlaces root = parsedRoot(
        document, "<TovinPlaces Version=\"1.1\"><Place Name=\"A\"/><Other/></TovinPlaces>");
    // add() appends after the last child, here Other, not after the last Place.
    root.add().setName("B");
    EXPECT_EQ(document.serialize(), "<TovinPlaces Version=\"1.1\"><Place Name=\"A\"/><Other/>"
                                    "<Place Name=\"B\"/></TovinPlaces>");
}

// Renaming keeps Name in its position after Comments, and a new attribute is appended at the end.
TEST(PlacesBinding, NewAttributeGoesAfterTheExistingOnesAndOrderIsKept) {
    XmlDocument document;
    const XmlTovinPlaces root = parsedRoot(
        document, "<TovinPlaces Version=\"1.1\"><Place Comments=\"c\" Name=\"A\"/></TovinPlaces>");
    const XmlPlace place = root.place(0);
    place.setName("A2");
    place.element().setAttribute("Extra", "x");
    EXPECT_THAT(place.element().attributeNames(), ElementsAre("Comments", "Name", "Extra"));
    EXPECT_EQ(place.name(), "A2");
}

// A place with no attributes gains each one, empty, in the order in which the reads asked for
// them.
TEST(PlacesBinding, ReadingMissingAttributeAddsItEmpty) {
    XmlDocument document;
    const XmlTovinPlaces root =
        parsedRoot(document, "<TovinPlaces Version=\"1.1\"><Place/></TovinPlaces>");
    EXPECT_EQ(root.place(0).comments(), "");
    EXPECT_EQ(root.place(0).name(), "");
    // Comments was read first, so it is serialized before Name.
    EXPECT_EQ(document.serialize(),
              "<TovinPlaces Version=\"1.1\"><Place Comments=\"\" Name=\"\"/></TovinPlaces>");
}

struct IntegerCase {
    const char* name;
    const char* element;
    // Used only when errorText is null.
    int value;             // when the read succeeds
    // The exact message expected; the text is quoted as read, which is empty for a missing
    // attribute.
    const char* errorText; // when it fails
};

class PlacesBindingInteger : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(PlacesBindingInteger, ReadsDecimalOrFailsWithTheText) {
    const IntegerCase& c = GetParam();
    XmlDocument document;
    document.parse(c.element);
    const XmlOpen entry(document.documentElement());
    // A null errorText marks a case where the read should succeed.
    if (c.errorText == nullptr) {
        EXPECT_EQ(entry.openHour(), c.value);
        return;
    }
    // A try block instead of EXPECT_THROW so that the message can be compared.
    try {
        entry.openHour();
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), c.errorText);
    }
    // Even a failed read of a missing attribute leaves it added to the element.
    EXPECT_TRUE(entry.element().hasAttribute("OpenHour"));
}

// Only plain decimal digits are accepted. Empty text, words and trailing units fail, and each
// message quotes the text it saw.
INSTANTIATE_TEST_SUITE_P(
    Values, PlacesBindingInteger,
    ::testing::Values(
        IntegerCase{"Zero", "<Open OpenHour=\"0\"/>", 0, nullptr},
        IntegerCase{"TwoDigits", "<Open OpenHour=\"23\"/>", 23, nullptr},
        IntegerCase{"Missing", "<Open/>", 0, "'' is not a valid integer value"},
        IntegerCase{"Empty", "<Open OpenHour=\"\"/>", 0, "'' is not a valid integer value"},
        IntegerCase{"Word", "<Open OpenHour=\"nine\"/>", 0, "'nine' is not a valid integer value"},
        IntegerCase{"TrailingText", "<Open OpenHour=\"9h\"/>", 0,
                    "'9h' is not a valid integer value"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlacesBinding, ReadingIncPlacesAddsAnEmptyElementThatIsSaved) {
    TempDir dir;
    // The fixture is copied into a temporary directory so that the save below does not change the
    // fixture.
    writeBytes(dir / "PLACES.xml", readBytes(fixture("compact.xml")));
    PlacesDocument document(dir / "PLACES.xml");
    // Place 1 of compact.xml is the Canteen, which has no IncPlaces element.
    const XmlPlace canteen = document.root().place(1);
    EXPECT_EQ(canteen.incPlaces().count(), 0u);
    // Reading again returns the element added by the first read and does not add a second one.
    EXPECT_EQ(canteen.incPlaces().element(), canteen.incPlaces().element()) << "added once";
    document.save();
    EXPECT_THAT(readBytes(dir / "PLACES.xml"),
                HasSubstr("CloseMinute=\"30\"/><IncPlaces/></Place></TovinPlaces>"));
}

TEST(PlacesBinding, RemovedPlaceCanStillBeReadButIsNotSaved) {
    XmlDocument document;
    const XmlTovinPlaces root = parsedRoot(
        document,
        "<TovinPlaces Version=\"1.1\"><Place Name=\"A\"/><Place Name=\"B\"/></TovinPlaces>");
    const XmlPlace a = root.place(0);
    // removeChild reports true when it detached a child.
    ASSERT_TRUE(root.element().removeChild(a.element()));
    // The detached element keeps its attributes, so the binding still reads them.
    EXPECT_EQ(a.name(), "A");
    EXPECT_TRUE(a.element().parent().isNull());
    EXPECT_EQ(root.count(), 1u);
    EXPECT_EQ(document.serialize(),
              "<TovinPlaces Version=\"1.1\"><Place Name=\"B\"/></TovinPlaces>");
    // A second removal finds no such child and reports false.
    EXPECT_FALSE(root.element().removeChild(a.element())) << "no longer a child";
}

// ---- the places file as the program sees it

TEST(PlacesFile, LayoutAndEmptyIncPlacesDoNotChangeTheList) {
    std::vector<std::vector<std::string>> lists;
    // Three layouts of the same places, read through the same loading path.
    for (const char* file : {"indented.xml", "compact.xml", "empty_incplaces.xml"}) {
        PlacesDocument document(fixture(file));
        PlacesList list;
        list.load(document);
        std::vector<std::string> rows;
        for (const auto& row : list.rows())
            rows.push_back(row.caption + "|" + row.note);
        lists.push_back(rows);
    }
    // The Canteen has an empty note.
    EXPECT_THAT(lists[0], ElementsAre("Office|3rd floor", "Canteen|"));
    EXPECT_EQ(lists[1], lists[0]);
    EXPECT_EQ(lists[2], lists[0]);
}

class PlacesFileVersion : public ::testing::TestWithParam<const char*> {};

// Only the exact text "1.1" fills the list; the document stays loaded either way.
TEST_P(PlacesFileVersion, OtherVersionGivesAnEmptyListButKeepsTheDocument) {
    TempDir dir;
    // One place is written under the version text the parameter gives.
    writeBytes(dir / "PLACES.xml", "<TovinPlaces Version=\"" + std::string(GetParam()) +
                                       "\"><Place Name=\"A\" Comments=\"\"/></TovinPlaces>");
    PlacesDocument document(dir / "PLACES.xml");
    PlacesList list;
    list.load(document);
    EXPECT_EQ(list.size(), 0u);
    EXPECT_TRUE(document.isLoaded());
    // The document still holds the place, even though the list took nothing from it.
    EXPECT_EQ(document.root().place(0).name(), "A");
}

// Rows are named by index because texts such as "" or " 1.1" are not valid gtest names.
INSTANTIATE_TEST_SUITE_P(Texts, PlacesFileVersion,
                         ::testing::Values("1.10", " 1.1", "1.1 ", "", "1.0"),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(PlacesFile, MissingFileIsReportedOnceAndCreatedByTheNextSave) {
    TempDir dir;
    PlacesDocument document(dir / "PLACES.xml");
    PlacesList list;
    // A stale row is put in first to show that load empties the list before it parses.
    list.append({"stale", "", XmlPlace()});
    try {
        list.load(document);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_THAT(std::string(e.what()), HasSubstr("Cannot open file"));
    }
    EXPECT_EQ(list.size(), 0u) << "emptied before the parse";
    // The second load of the same document does not throw again.
    EXPECT_NO_THROW(list.load(document)) << "reported once";
    // Adding to the root of a document that failed to load works on an empty tree, and the save
    // below then creates the file.
    document.root().add().setName("Home");
    document.save();
    // A fresh document reads the file the save created.
    PlacesDocument reread(dir / "PLACES.xml");
    list.load(reread);
    EXPECT_EQ(list.captions(), std::vector<std::string>{"Home"});
}

// A file that exists and does not load is reported once, and never written; places added
// meanwhile go to the side file, which the next start reads while the file still fails.
class UnloadablePlacesFile : public ::testing::TestWithParam<std::pair<const char*, std::string>> {
};

TEST_P(UnloadablePlacesFile, IsReportedOnceAndNeverOverwritten) {
    TempDir dir;
    const std::string bytes = GetParam().second;
    const std::filesystem::path file = dir / "PLACES.xml";
    // The unreadable bytes are kept so that the file can be checked for being unchanged.
    writeBytes(file, bytes);
    PlacesDocument document(file);
    PlacesList list;
    try {
        list.load(document);
        FAIL() << "no error";
    } catch (const Error& e) {
        // The message names the file in quotes and the side file that edits will go to.
        EXPECT_THAT(std::string(e.what()), HasSubstr("\"" + file.string() + "\""));
        EXPECT_THAT(std::string(e.what()), HasSubstr("PLACES.xml.unsaved"));
    }
    EXPECT_FALSE(document.isLoaded());
    EXPECT_NO_THROW(list.load(document)) << "reported once";
    EXPECT_EQ(list.size(), 0u);
    // A place added after the failure goes to the save.
    document.root().add().setName("Added meanwhile");
    document.save();
    // The save leaves the original bytes untouched.
    EXPECT_EQ(readBytes(file), bytes);

    PlacesDocument next(file);
    // A new document on the same file fails again on its first load.
    EXPECT_THROW(list.load(next), Error);
    // The second load does not throw, and the list shows the place from the side file.
    list.load(next);
    EXPECT_EQ(list.captions(), std::vector<std::string>{"Added meanwhile"});
    next.save();
    // Saving from the second start still does not overwrite the unreadable file.
    EXPECT_EQ(readBytes(file), bytes);
}

// One fixture that does not parse, and one well-formed file whose root is not TovinPlaces.
INSTANTIATE_TEST_SUITE_P(
    Files, UnloadablePlacesFile,
    ::testing::Values(std::pair<const char*, std::string>{"Malformed",
                                                          readBytes(fixture("malformed.xml"))},
                      std::pair<const char*, std::string>{
                          "AnotherRoot", "<TovinJobs><Place Name=\"A\"/></TovinJobs>"}),
    [](const auto& info) { return std::string(info.param.first); });

TEST(PlacesFile, PlaceNoteText) {
    PlacesDocument document(fixture("compact.xml"));
    PlacesList list;
    list.load(document);
    // The note comes back in parentheses, and an empty note gives "()".
    EXPECT_EQ(list.placeNoteText("Office"), "(3rd floor)");
    EXPECT_EQ(list.placeNoteText("Canteen"), "()");
    // Any name that matches no place exactly, after case changes or blanks, gives an empty text
    // rather than "()".
    EXPECT_EQ(list.placeNoteText("office"), "") << "exact comparison";
    EXPECT_EQ(list.placeNoteText(" Office"), "") << "the name is not trimmed";
    EXPECT_EQ(list.placeNoteText(" \t"), "");
    EXPECT_EQ(list.placeNoteText("Nowhere"), "");
}

} // namespace
} // namespace kelvaro
