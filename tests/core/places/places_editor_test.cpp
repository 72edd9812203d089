// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/error.h"
#include "core/places/places_document.h"
#include "core/places/places_editor.h"
#include "core/places/places_list.h"
#include "core/shell/data_paths.h"
#include "core/shell/workspace.h"
#include "places_text.h"
#include "temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using test::everyDay;
using test::Hours;
using test::placesXml;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr Hours shopHours{9, 0, 18, 0};
constexpr Hours marketHours{6, 30, 12, 0};

class PlacesEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Shop includes Market, and Home includes Shop, Market and Shop again. The rows are Shop
        // 0, Market 1 and Home 2.
        auto shop = everyDay("Shop", shopHours, {"Market"});
        shop.comments = "corner";
        auto market = everyDay("Market", marketHours);
        market.comments = "square";
        load({shop, market, everyDay("Home", {0, 0, 23, 59}, {"Shop", "Market", "Shop"})});
    }
    void load(const std::vector<test::PlaceText>& places) {
        // The document member was made on this path, so the file is written before the list is
        // loaded through the editor.
        test::writeBytes(dir / "PLACES.xml", placesXml(places));
        editor.loadPlacesList();
    }
    // A click on a row (or on empty space): show it, then clear the flag.
    void click(std::optional<std::size_t> row) {
        // Showing a row first stores any pending edit of the place shown before; see the tests
        // that click twice.
        editor.showSelectedPlace(row);
        // Clearing the flag after showing leaves only the edits made after this call as pending.
        editor.clearModified();
    }
    std::vector<std::string> documentNames() {
        std::vector<std::string> names;
        // The order of the document, which can differ from the list rows after a place is stored
        // again.
        for (const XmlPlace& p : document.root().items())
            names.push_back(p.name());
        return names;
    }
    std::vector<std::string> includedOf(const std::string& name) {
        std::vector<std::string> names;
        // Every place of that name is scanned, so the included names of duplicate places would all
        // be gathered.
        for (const XmlPlace& p : document.root().items())
            if (p.name() == name)
                for (const XmlIncPlace& i : p.incPlaces().items())
                    names.push_back(i.name());
        return names;
    }
    int mondayOpenHour(std::size_t documentIndex) {
        // open()[0] is the first Open entry, the one used for Monday.
        return document.root().place(documentIndex).open()[0].openHour();
    }

    test::TempDir dir;
    PlacesDocument document{dir / "PLACES.xml"};
    PlacesList list;
    // The editor keeps the document and list declared above, so they are built before it.
    PlacesEditor editor{document, list};
};

TEST_F(PlacesEditorTest, StartsWithDefaultsAndNoPendingEdit) {
    EXPECT_EQ(editor.name(), "");
    for (int day = 1; day <= 7; ++day) {
        // The four fields of each day are the open hour, open minute, close hour and close minute,
        // and default to 0:00 to 23:59.
        EXPECT_EQ(editor.field(PlacesEditor::fieldIndex(day, 0)), 0);
        EXPECT_EQ(editor.field(PlacesEditor::fieldIndex(day, 1)), 0);
        EXPECT_EQ(editor.field(PlacesEditor::fieldIndex(day, 2)), 23);
        EXPECT_EQ(editor.field(PlacesEditor::fieldIndex(day, 3)), 59);
    }
    EXPECT_FALSE(editor.modified());
    EXPECT_EQ(editor.deleteTarget(), PlacesEditor::DeleteTarget::PlacesList);
}

TEST_F(PlacesEditorTest, ShowingAPlaceFillsTheEditorByItsDayValues) {
    click(0);
    EXPECT_EQ(editor.name(), "Shop");
    EXPECT_EQ(editor.comment(), "corner");
    // Field 0 is Monday's open hour, and field 26 holds the close hour of 18 that the shop hours
    // give.
    EXPECT_EQ(editor.field(0), 9);
    EXPECT_EQ(editor.field(26), 18);
    EXPECT_THAT(editor.included(), ElementsAre("Market"));
    EXPECT_FALSE(editor.modified());
}

TEST_F(PlacesEditorTest, NewNameAddsAPlaceAndLeavesTheShownOneAlone) {
    click(0);
    // The edited name matches no place, so the next click stores a new place instead of renaming
    // Shop.
    editor.setName("Shop2");
    editor.setField(0, 10);
    click(1);

    EXPECT_THAT(list.captions(), ElementsAre("Shop", "Market", "Home", "Shop2"));
    EXPECT_THAT(documentNames(), ElementsAre("Shop", "Market", "Home", "Shop2"));
    // The new place is fourth in the document, with the Monday hour as edited.
    EXPECT_EQ(mondayOpenHour(3), 10);
    EXPECT_EQ(mondayOpenHour(0), 9) << "Shop unchanged";
    // The new place takes the included names the editor held from Shop.
    EXPECT_THAT(includedOf("Shop2"), ElementsAre("Market"));
    EXPECT_EQ(editor.name(), "Market");
}

TEST_F(PlacesEditorTest, NameOfAnotherPlaceReplacesThatPlaceWhichKeepsItsRow) {
    click(0);
    // The edited name is that of another place, so storing replaces Market with the edited
    // contents.
    editor.setName("Market");
    click(0);

    EXPECT_THAT(list.captions(), ElementsAre("Shop", "Market", "Home"));
    EXPECT_EQ(list[1].note, "corner");
    // The old Market element is removed and the new one appended, while Shop stays where it is.
    EXPECT_THAT(documentNames(), ElementsAre("Shop", "Home", "Market"));
    const XmlPlace market = document.root().place(2);
    // The list keeps Market in row 1 but binds that row to the appended element.
    EXPECT_EQ(list[1].place, market) << "the row is bound to the new element";
    EXPECT_EQ(market.comments(), "corner");
    EXPECT_EQ(market.open()[0].openHour(), 9);
    // Shop's included list held Market, so the new Market includes itself.
    EXPECT_THAT(includedOf("Market"), ElementsAre("Market"));
    EXPECT_EQ(mondayOpenHour(0), 9);
    EXPECT_EQ(document.root().place(0).comments(), "corner") << "Shop unchanged";
}

TEST_F(PlacesEditorTest, NamesDifferingInCaseOrBlanksAreDifferentPlaces) {
    click(0);
    editor.setName("shop");
    click(0);
    editor.setName(" Shop");
    click(std::nullopt);
    // Exact names: a case change or a leading blank makes a new place each time.
    EXPECT_THAT(list.captions(), ElementsAre("Shop", "Market", "Home", "shop", " Shop"));
}

TEST_F(PlacesEditorTest, StoredPlaceIsWrittenNameFirstWithSevenDaysInOrder) {
    click(std::nullopt);
    editor.setName("Kiosk");
    editor.setComment("open late");
    // fieldIndex(7, 2) is Sunday's close hour.
    editor.setField(PlacesEditor::fieldIndex(7, 2), 22);
    click(std::nullopt);
    document.save();
    // Name comes before Comments, and the Open entries follow with Day 1 to 7 in order.
    EXPECT_THAT(test::readBytes(dir / "PLACES.xml"),
                HasSubstr("<Place Name=\"Kiosk\" Comments=\"open late\">"
                          "<Open Day=\"1\" OpenHour=\"0\" OpenMinute=\"0\" CloseHour=\"23\" "
                          "CloseMinute=\"59\"/><Open Day=\"2\" OpenHour=\"0\" OpenMinute=\"0\" "
                          "CloseHour=\"23\" CloseMinute=\"59\"/>"));
    EXPECT_THAT(test::readBytes(dir / "PLACES.xml"),
                HasSubstr("<Open Day=\"7\" OpenHour=\"0\" OpenMinute=\"0\" CloseHour=\"22\" "
                          "CloseMinute=\"59\"/></Place></TovinPlaces>"));
}

TEST_F(PlacesEditorTest, BlankNameStoresNothingAndClearsTheFlag) {
    click(std::nullopt);
    // A name of only blanks counts as no name.
    editor.setName(" \t");
    editor.setField(0, 5);
    editor.storeEditedPlace();
    EXPECT_FALSE(editor.modified());
    // Nothing was stored, even though a field had changed.
    EXPECT_EQ(list.size(), 3u);
    EXPECT_EQ(document.root().count(), 3u);
}

TEST_F(PlacesEditorTest, ClickOnEmptySpaceStoresThenClears) {
    click(1);
    editor.setComment("moved");
    click(std::nullopt);
    // The comment went to the Market row before the editor was cleared.
    EXPECT_EQ(list[1].note, "moved");
    EXPECT_EQ(editor.name(), "");
    // After a click on empty space the editor is back to the defaults.
    EXPECT_EQ(editor.field(0), 0);
    EXPECT_THAT(editor.included(), IsEmpty());
}

TEST_F(PlacesEditorTest, AddLeavesTheFlagAsTheFillingLeftIt) {
    click(std::nullopt);
    // Without a clear, the flag stays set, because filling the editor changed its fields.
    editor.showSelectedPlace(0); // Add with Shop selected
    EXPECT_TRUE(editor.modified()) << "the fields changed while showing";
    click(1);
    // Storing Shop again removes its element and appends a new one, so it moves to the end of the
    // document.
    EXPECT_THAT(documentNames(), ElementsAre("Market", "Home", "Shop"))
        << "the shown place was stored again";
    // The list rows keep their order.
    EXPECT_THAT(list.captions(), ElementsAre("Shop", "Market", "Home"));
}

TEST_F(PlacesEditorTest, FlagFollowsRealChangesAndFieldsStayInRange) {
    editor.setField(3, 59);
    EXPECT_FALSE(editor.modified()) << "same value";
    // Hours are clamped to 23, and the change from 0 sets the flag.
    editor.setField(0, 40);
    EXPECT_EQ(editor.field(0), 23);
    EXPECT_TRUE(editor.modified());
    editor.clearModified();
    // -3 is clamped to 0, which equals the current value, so the flag stays clear.
    editor.setField(1, -3);
    EXPECT_EQ(editor.field(1), 0);
    EXPECT_FALSE(editor.modified());
}

TEST_F(PlacesEditorTest, DropAddsAPlaceOnceAndAPlaceMayIncludeItself) {
    click(1);
    // Dropping row 0 adds Shop; a second drop of the same row adds nothing and returns false.
    EXPECT_TRUE(editor.dropOnIncluded(0));
    EXPECT_FALSE(editor.dropOnIncluded(0));
    // Market may include itself.
    EXPECT_TRUE(editor.dropOnIncluded(1));
    EXPECT_FALSE(editor.dropOnIncluded(std::nullopt));
    EXPECT_THAT(editor.included(), ElementsAre("Shop", "Market"));
    EXPECT_TRUE(editor.modified());
    click(std::nullopt);
    // The document gets the included names only when the next click stores them.
    EXPECT_THAT(includedOf("Market"), ElementsAre("Shop", "Market"));
}

TEST_F(PlacesEditorTest, ShownPlaceWithoutIncPlacesGainsAnEmptyOneOnSave) {
    // Market is written without IncPlaces; showing it adds an empty one.
    click(1);
    document.save();
    EXPECT_THAT(test::readBytes(dir / "PLACES.xml"),
                HasSubstr("<Place Name=\"Market\" Comments=\"square\"><Open Day=\"1\""));
    EXPECT_THAT(test::readBytes(dir / "PLACES.xml"),
                HasSubstr("CloseMinute=\"0\"/><IncPlaces/></Place><Place Name=\"Home\""));
}

TEST_F(PlacesEditorTest, UnreadableHoursStopTheShowingHalfway) {
    test::writeBytes(
        dir / "PLACES.xml",
        "<TovinPlaces Version=\"1.1\"><Place Name=\"Bad\" Comments=\"c\">"
        "<Open Day=\"1\" OpenHour=\"x\"/></Place><Place Name=\"Other\"/></TovinPlaces>");
    PlacesDocument bad(dir / "PLACES.xml");
    PlacesList badList;
    PlacesEditor badEditor(bad, badList);
    badEditor.loadPlacesList();
    // Showing fails on the hours after the name and comment have already been filled in.
    EXPECT_THROW(badEditor.showSelectedPlace(0), Error);
    EXPECT_EQ(badEditor.name(), "Bad");
    EXPECT_EQ(badEditor.comment(), "c");
}

// ---- delete

TEST_F(PlacesEditorTest, DeletingAPlaceTakesItOutOfEveryIncludedListOnce) {
    // PlacesList is the default target; it is set here to make the case explicit.
    editor.setDeleteTarget(PlacesEditor::DeleteTarget::PlacesList);
    // Row 1 is Market, and the table's row is not used.
    EXPECT_EQ(editor.deleteSelected(1, std::nullopt), PlacesEditor::DeleteResult::PlaceDeleted);
    EXPECT_THAT(documentNames(), ElementsAre("Shop", "Home"));
    EXPECT_THAT(list.captions(), ElementsAre("Shop", "Home"));
    EXPECT_THAT(includedOf("Shop"), IsEmpty());
    // Each Market entry is removed from Home's list, and both repeated Shop entries stay.
    EXPECT_THAT(includedOf("Home"), ElementsAre("Shop", "Shop"));
    // The rebuilt list leaves no pending edit.
    EXPECT_FALSE(editor.modified());
}

TEST_F(PlacesEditorTest, ListIsRebuiltInDocumentOrderAfterADelete) {
    click(0);
    editor.setComment("changed");
    // Storing the changed Shop moves it to the end of the document.
    click(2); // Shop stored again, now last in the document
    ASSERT_THAT(list.captions(), ElementsAre("Shop", "Market", "Home"));
    editor.deleteSelected(1, std::nullopt);
    // Rebuilding from the document puts Shop last, so rows now differ from before the delete.
    EXPECT_THAT(list.captions(), ElementsAre("Home", "Shop"));
    EXPECT_EQ(editor.name(), "Home") << "the editor keeps what it showed";
}

TEST_F(PlacesEditorTest, IncludedListAsTargetRemovesOnlyTheEntry) {
    click(2);
    editor.setDeleteTarget(PlacesEditor::DeleteTarget::IncludedList);
    // The second argument is the included row; row 1 of Home's list is Market.
    EXPECT_EQ(editor.deleteSelected(0, 1), PlacesEditor::DeleteResult::IncludedEntryRemoved);
    EXPECT_THAT(editor.included(), ElementsAre("Shop", "Shop"));
    EXPECT_TRUE(editor.modified());
    EXPECT_EQ(list.size(), 3u);
    EXPECT_THAT(includedOf("Home"), ElementsAre("Shop", "Market", "Shop"))
        << "the document changes with the next store";
    // Without an included row there is nothing to delete, and the places list is left alone.
    EXPECT_EQ(editor.deleteSelected(0, std::nullopt), PlacesEditor::DeleteResult::Nothing);
    EXPECT_EQ(list.size(), 3u);
}

TEST_F(PlacesEditorTest, NoSelectionDeletesNothing) {
    // With neither row selected, nothing is deleted.
    EXPECT_EQ(editor.deleteSelected(std::nullopt, std::nullopt),
              PlacesEditor::DeleteResult::Nothing);
    EXPECT_EQ(document.root().count(), 3u);
}

TEST_F(PlacesEditorTest, LastPlaceCannotBeDeletedWhateverTheTarget) {
    // The single place includes itself, so both targets have a row to act on.
    test::writeBytes(dir / "ONE.xml", placesXml({everyDay("Only", shopHours, {"Only"})}));
    PlacesDocument document(dir / "ONE.xml");
    PlacesList list;
    PlacesEditor editor(document, list);
    editor.loadPlacesList();
    editor.showSelectedPlace(0);
    for (auto target :
         {PlacesEditor::DeleteTarget::IncludedList, PlacesEditor::DeleteTarget::PlacesList}) {
        editor.setDeleteTarget(target);
        try {
            // The minimum of one place is checked before either target is acted on.
            editor.deleteSelected(0, 0);
            FAIL() << "no error";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), "There must be at least one place.");
        }
    }
    // The refused delete left the included entry in the editor.
    EXPECT_THAT(editor.included(), ElementsAre("Only"));
    EXPECT_EQ(document.root().count(), 1u);
}

// ---- edits are never dropped without a word

// Edits of a place without a name have nowhere to go: choosing another place says so and
// keeps them, and a name given afterwards stores them.
TEST_F(PlacesEditorTest, NamelessEditsAreKeptAndTheUserIsTold) {
    click(std::nullopt);
    // fieldIndex(1, 0) is Monday's open hour, field 0.
    editor.setField(PlacesEditor::fieldIndex(1, 0), 7);
    try {
        // Showing another place would lose the nameless edit, so it throws instead and shows
        // nothing.
        editor.showSelectedPlace(1);
        FAIL() << "the edit was dropped without a word";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), PlacesEditor::unnamedEdits);
    }
    EXPECT_TRUE(editor.modified());
    EXPECT_TRUE(editor.pendingEditsRefused());
    EXPECT_EQ(editor.name(), "") << "no place was shown over the edit";
    EXPECT_EQ(editor.field(0), 7);

    // Giving a name ends the refused state, and the next click stores the edit as a new place.
    editor.setName("Kiosk");
    EXPECT_FALSE(editor.pendingEditsRefused());
    click(1);
    EXPECT_THAT(list.captions(), ElementsAre("Shop", "Market", "Home", "Kiosk"));
    EXPECT_EQ(mondayOpenHour(3), 7);
}

// The refusal says that choosing again discards the edit; any change since asks again.
TEST_F(PlacesEditorTest, ChoosingAgainAfterTheRefusalDiscardsTheNamelessEdit) {
    click(0);
    // Clearing the name of a shown place makes the edit nameless.
    editor.setName("");
    editor.setComment("no name now");
    EXPECT_THROW(editor.showSelectedPlace(1), Error);
    // A change after the refusal makes the next choice ask again.
    editor.setField(0, 5);
    EXPECT_THROW(editor.showSelectedPlace(1), Error) << "changed since the refusal";
    // The second choice with no change in between discards the edit.
    click(1);
    EXPECT_EQ(editor.name(), "Market");
    EXPECT_EQ(editor.comment(), "square");
    EXPECT_THAT(documentNames(), ElementsAre("Shop", "Market", "Home"));
    // Shop's stored comment is untouched by the discarded edit.
    EXPECT_EQ(document.root().place(0).comments(), "corner");
}

// A place selected with the arrow keys is not shown; deleting it rebuilds the list, which
// used to clear the flag and with it the edits of the place the editor shows.
TEST_F(PlacesEditorTest, DeleteStoresTheEditsOfTheShownPlaceFirst) {
    click(0);
    editor.setComment("moved to the station");
    // fieldIndex(6, 2) is Saturday's close hour, read back below as open()[5].
    editor.setField(PlacesEditor::fieldIndex(6, 2), 14);
    // Market is deleted while Shop is shown; Shop's edits are stored before the list is rebuilt.
    editor.deleteSelected(1, std::nullopt);

    EXPECT_THAT(list.captions(), ElementsAre("Home", "Shop"));
    // Storing moved Shop to the end, so it is now place 1 behind Home.
    const XmlPlace shop = document.root().place(1);
    EXPECT_EQ(shop.name(), "Shop");
    EXPECT_EQ(shop.comments(), "moved to the station");
    EXPECT_EQ(shop.open()[5].closeHour(), 14);
    EXPECT_FALSE(editor.modified());
}

TEST_F(PlacesEditorTest, StorePendingEditsStoresOnlyWhatChangedAndTellsTheListener) {
    int stored = 0;
    // The listener is called once for each store that actually happens.
    editor.setStoreListener([&] { ++stored; });
    click(1);
    // Nothing changed since the click, so nothing is stored and the result is false.
    EXPECT_FALSE(editor.storePendingEdits());
    EXPECT_THAT(documentNames(), ElementsAre("Shop", "Market", "Home")) << "nothing rewritten";
    editor.setComment("covered");
    EXPECT_TRUE(editor.storePendingEdits());
    EXPECT_EQ(list[1].note, "covered");
    EXPECT_EQ(stored, 1);
    EXPECT_FALSE(editor.modified());
}

// Add shows the selected place and leaves the flag set; leaving the page or saving then
// finds the editor holding what the place already has and stores nothing, so the place
// keeps its element (and whatever else it carries) and its position in the file.
TEST_F(PlacesEditorTest, PendingEditsEqualToTheStoredPlaceAreNotStoredAgain) {
    // An attribute the editor does not know marks the element, showing whether it is replaced.
    document.root().place(0).element().setAttribute("Colour", "red");
    click(std::nullopt);
    editor.showSelectedPlace(0); // Add with Shop selected
    ASSERT_TRUE(editor.modified());
    // The editor matches the stored Shop, so nothing is stored, and the flag is cleared all the
    // same.
    EXPECT_FALSE(editor.storePendingEdits());
    EXPECT_FALSE(editor.modified());
    EXPECT_THAT(documentNames(), ElementsAre("Shop", "Market", "Home"));
    EXPECT_EQ(document.root().place(0).element().attribute("Colour"), "red");

    // A change made and taken back is no change either; one left in is stored.
    editor.setField(0, 10);
    editor.setField(0, 9);
    // The edit was taken back, so it again equals the stored place.
    EXPECT_FALSE(editor.storePendingEdits());
    editor.dropOnIncluded(1); // Market is already included: nothing changes
    editor.setDeleteTarget(PlacesEditor::DeleteTarget::IncludedList);
    // Included row 0 is Market, so Shop's included list now differs from the document.
    editor.deleteSelected(0, 0); // Shop no longer includes Market
    EXPECT_TRUE(editor.storePendingEdits());
    // This time Shop is stored and moves to the end of the document.
    EXPECT_THAT(documentNames(), ElementsAre("Market", "Home", "Shop"));
    EXPECT_THAT(includedOf("Shop"), IsEmpty());
}

// The save of the places stores what the editor holds, as the main window's save runs it.
class PlacesWorkspaceSave : public ::testing::Test {
protected:
    void SetUp() override {
        // The places path of dataPaths lies under dat, which must exist before the file is
        // written.
        std::filesystem::create_directories(dir / "dat");
        auto shop = everyDay("Shop", shopHours);
        shop.comments = "corner";
        test::writeBytes(dir.path() / dataPaths::places,
                         placesXml({shop, everyDay("Market", marketHours)}));
        workspace.loadPlaces();
    }
    std::string saved() { return test::readBytes(dir.path() / dataPaths::places); }

    test::TempDir dir;
    Workspace workspace{dir.path()};
    // Declared after workspace, so the reference is bound once the workspace exists.
    PlacesEditor& editor = workspace.placesEditor();
};

TEST_F(PlacesWorkspaceSave, TheEditorsPendingEditsAreSaved) {
    editor.showSelectedPlace(0);
    editor.clearModified();
    editor.setComment("late on Wednesdays");
    // fieldIndex(3, 2) is Wednesday's close hour.
    editor.setField(PlacesEditor::fieldIndex(3, 2), 20);
    // The save stores the editor's pending edits before it writes the file.
    workspace.savePlaces();

    EXPECT_THAT(saved(), HasSubstr("<Place Name=\"Shop\" Comments=\"late on Wednesdays\">"));
    EXPECT_THAT(saved(), HasSubstr("<Open Day=\"3\" OpenHour=\"9\" OpenMinute=\"0\" "
                                   "CloseHour=\"20\" CloseMinute=\"0\"/>"));
    EXPECT_FALSE(editor.modified());
}

// A nameless edit cannot be stored: the file is written all the same, then the save says so,
// and the edit is still in the editor.
TEST_F(PlacesWorkspaceSave, ANamelessEditIsReportedAfterTheFileIsWritten) {
    editor.showSelectedPlace(1);
    editor.clearModified();
    editor.setComment("by the river");
    // Showing Shop first stores Market's new comment, so the file has an edit to write.
    editor.showSelectedPlace(0); // stores Market's note
    editor.clearModified();
    // A blank name makes the pending Shop edit nameless.
    editor.setName(" ");
    editor.setComment("renamed?");
    try {
        workspace.savePlaces();
        FAIL() << "the nameless edit was dropped without a word";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), PlacesEditor::unnamedEdits);
    }
    // Market's comment was written before the save threw.
    EXPECT_THAT(saved(), HasSubstr("Comments=\"by the river\""));
    EXPECT_TRUE(editor.modified());
    // The nameless edit stays in the editor for the user to name or discard.
    EXPECT_EQ(editor.comment(), "renamed?");
}

} // namespace
} // namespace kelvaro
