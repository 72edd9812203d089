// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/error.h"
#include "core/places/here_places.h"
#include "core/places/open_place_names.h"
#include "core/places/places_document.h"
#include "core/xml/xml_document.h"
#include "places_text.h"
#include "temp_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using test::everyDay;
using test::Hours;
using test::placesXml;
using test::PlaceText;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// With whole minutes and both bounds counted, 00:00 to 23:59 covers every second from 00:00:00 to
// 23:59:59.
constexpr Hours allDay{0, 0, 23, 59};
// Opening after closing gives no wrap past midnight (see the OverMidnight cases), so a place with
// these hours is shut all day.
constexpr Hours closed{23, 59, 0, 0};

// ---- the here list

struct HereCase {
    const char* name;
    // The places are written to the file in this order; the order matters because only the first
    // place of a name is followed.
    std::vector<PlaceText> places;
    std::string current;
    // The expected result, compared element by element, so order and repeats count.
    std::vector<std::string> here;
};

class CollectHerePlacesTable : public ::testing::TestWithParam<HereCase> {};

TEST_P(CollectHerePlacesTable, Collects) {
    const HereCase& c = GetParam();
    XmlDocument document;
    // Each case parses a fresh document, so no state passes between rows of the table.
    document.parse(placesXml(c.places));
    const XmlTovinPlaces root(document.documentElement());
    // The expected lists in the table show the order collectHerePlaces builds. First come the
    // current place's own included names, as written and with repeats kept. Then comes the current
    // name. Then, level by level, come the names the listed places include, skipping any name
    // already seen, compared ignoring letter case.
    EXPECT_EQ(collectHerePlaces(root, c.current), c.here);
}

// In CycleEnds, A includes B and B includes A. After B and A, B's include A is already seen, so
// the walk stops. In SeenNamesIgnoreLetterCase, "c" matches the seen "C" and "ä" matches "Ä", so
// case folding reaches beyond ASCII. An unknown or empty current name still yields itself, with
// nothing before it.
INSTANTIATE_TEST_SUITE_P(
    Cases, CollectHerePlacesTable,
    ::testing::Values(
        HereCase{
            "OwnIncludesFirstThenCurrentThenWhatTheyInclude",
            {everyDay("C", allDay, {"A"}), everyDay("A", allDay, {"B"}), everyDay("B", allDay)},
            "C",
            {"A", "C", "B"}},
        HereCase{"BreadthFirst",
                 {everyDay("C", allDay, {"A", "D"}), everyDay("A", allDay, {"B"}),
                  everyDay("D", allDay, {"E"}), everyDay("B", allDay), everyDay("E", allDay)},
                 "C",
                 {"A", "D", "C", "B", "E"}},
        HereCase{"CycleEnds",
                 {everyDay("A", allDay, {"B"}), everyDay("B", allDay, {"A"})},
                 "A",
                 {"B", "A"}},
        HereCase{"PlaceIncludingItself", {everyDay("A", allDay, {"A"})}, "A", {"A", "A"}},
        HereCase{"RepeatsOfTheCurrentPlaceOwnListAreKept",
                 {everyDay("C", allDay, {"A", "A"}), everyDay("A", allDay)},
                 "C",
                 {"A", "A", "C"}},
        HereCase{"SeenNamesIgnoreLetterCase",
                 {everyDay("C", allDay, {"A"}), everyDay("A", allDay, {"c", "Ä"}),
                  everyDay("Ä", allDay, {"ä"})},
                 "C",
                 {"A", "C", "Ä"}},
        HereCase{
            "IncludedNameIsKeptAsWrittenAndLookedUpExactly",
            {everyDay("C", allDay, {"a"}), everyDay("A", allDay, {"B"}), everyDay("B", allDay)},
            "C",
            {"a", "C"}},
        HereCase{
            "UnknownCurrentPlaceIncludesNothing", {everyDay("A", allDay)}, "Nowhere", {"Nowhere"}},
        HereCase{"NoSelectedPlace", {everyDay("A", allDay)}, "", {""}},
        HereCase{"FirstPlaceOfANameIsTheOneFollowed",
                 {everyDay("C", allDay, {"A"}), everyDay("C", allDay, {"B"}), everyDay("A", allDay),
                  everyDay("B", allDay)},
                 "C",
                 {"A", "C"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Three places, two of them named "Shop", show that the lookup is exact and returns the first
// match, not a later one.
TEST(HerePlaces, FindPlaceComparesExactlyAndTakesTheFirst) {
    XmlDocument document;
    document.parse(
        placesXml({everyDay("Shop", allDay), everyDay("shop", closed), everyDay("Shop", closed)}));
    const XmlTovinPlaces root(document.documentElement());
    EXPECT_EQ(findPlace(root, "Shop"), root.place(0));
    // The lowercase "shop" is a distinct name here and finds its own element at index 1.
    EXPECT_EQ(findPlace(root, "shop"), root.place(1));
    // A trailing blank is not trimmed, so no place matches and a null place comes back.
    EXPECT_TRUE(findPlace(root, "Shop ").isNull());
    // A null place from a failed lookup reads as including no names rather than throwing.
    EXPECT_THAT(includedPlaceNames(findPlace(root, "Nowhere")), IsEmpty());
}

// ---- opening hours

struct OpenCase {
    const char* name;
    Hours hours;
    // The time of day checked, on the Monday the test uses for every row.
    int hour, minute, second;
    bool open;
};

class IsPlaceOpenTable : public ::testing::TestWithParam<OpenCase> {};

// The close minute counts as a whole minute: 17:30:59 is still open, and 17:31:00 is the first
// closed second.
TEST_P(IsPlaceOpenTable, WholeMinutesBothBoundsIncluded) {
    const OpenCase& c = GetParam();
    XmlDocument document;
    document.parse(placesXml({everyDay("P", c.hours)}));
    const XmlTovinPlaces root(document.documentElement());
    // 2024-01-01 is a Monday.
    EXPECT_EQ(isPlaceOpen(root.place(0), {2024, 1, 1, c.hour, c.minute, c.second}), c.open);
}

// For CloseHourPastTheIntRange, 35791395 hours times 60 gives 2147483700 minutes, 53 past the int
// maximum. So the close bound must be compared without that product wrapping to a negative number.
// OneMinuteInside shows that equal open and close times leave the place open for that one minute.
INSTANTIATE_TEST_SUITE_P(
    Cases, IsPlaceOpenTable,
    ::testing::Values(OpenCase{"NineToHalfPastFiveAt085959", {9, 0, 17, 30}, 8, 59, 59, false},
                      OpenCase{"NineToHalfPastFiveAt090000", {9, 0, 17, 30}, 9, 0, 0, true},
                      OpenCase{"NineToHalfPastFiveAt173059", {9, 0, 17, 30}, 17, 30, 59, true},
                      OpenCase{"NineToHalfPastFiveAt173100", {9, 0, 17, 30}, 17, 31, 0, false},
                      OpenCase{"OverMidnightBefore", {22, 0, 2, 0}, 23, 0, 0, false},
                      OpenCase{"OverMidnightAfter", {22, 0, 2, 0}, 1, 0, 0, false},
                      OpenCase{"AllDayAtMidnight", {0, 0, 23, 59}, 0, 0, 0, true},
                      OpenCase{"AllDayAtTheLastSecond", {0, 0, 23, 59}, 23, 59, 59, true},
                      OpenCase{"OneMinuteInside", {12, 0, 12, 0}, 12, 0, 30, true},
                      OpenCase{"OneMinuteAfter", {12, 0, 12, 0}, 12, 1, 0, false},
                      // Hand-edited hours far outside the day: the minutes of the day they
                      // give do not fit an int, and a wrapped sum would turn the answer.
                      OpenCase{"CloseHourPastTheIntRange", {9, 0, 35791395, 0}, 12, 0, 0, true},
                      OpenCase{"OpenHourBelowTheIntRange", {-35791395, 0, 17, 0}, 12, 0, 0, true},
                      OpenCase{"HugeOpenHour", {660666669, 0, 23, 59}, 12, 0, 0, false},
                      OpenCase{
                          "ExtremeMinutes", {0, -2147483647 - 1, 0, 2147483647}, 12, 0, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The entry for a weekday is chosen by its place among the Open children, Monday first, and not by
// its Day attribute. 2024-01-07 is a Sunday and 2024-01-06 a Saturday.
TEST(IsPlaceOpen, WeekdayPicksTheEntryByPositionNotByItsDay) {
    XmlDocument document;
    // Day values run backwards; only the seventh element is open.
    std::string xml = "<TovinPlaces Version=\"1.1\"><Place Name=\"P\">";
    // Positions 1 to 6 get 23:59 to 0:00, which is never open. Position 7, whose Day reads "1",
    // gets the all-day hours.
    for (int position = 1; position <= 7; ++position)
        xml += "<Open Day=\"" + std::to_string(8 - position) + "\" OpenHour=\"" +
               (position == 7 ? "0" : "23") + "\" OpenMinute=\"" + (position == 7 ? "0" : "59") +
               "\" CloseHour=\"" + (position == 7 ? "23" : "0") + "\" CloseMinute=\"" +
               (position == 7 ? "59" : "0") + "\"/>";
    document.parse(xml + "</Place></TovinPlaces>");
    // The place is taken directly from a fresh binding on the root; the XmlPlace handle stays
    // usable after that temporary is gone.
    const XmlPlace place = XmlTovinPlaces(document.documentElement()).place(0);
    EXPECT_TRUE(isPlaceOpen(place, {2024, 1, 7, 12, 0, 0})) << "Sunday";
    EXPECT_FALSE(isPlaceOpen(place, {2024, 1, 1, 12, 0, 0})) << "Monday";
    EXPECT_FALSE(isPlaceOpen(place, {2024, 1, 6, 12, 0, 0})) << "Saturday";
}

TEST(IsPlaceOpen, UnknownPlaceIsNeverOpen) {
    // A default-made XmlPlace is the null place, so there are no entries to read.
    EXPECT_FALSE(isPlaceOpen(XmlPlace(), {2024, 1, 1, 12, 0, 0}));
}

TEST(IsPlaceOpen, UnreadableEntryFails) {
    XmlDocument document;
    // The single Open entry has no Day and a non-numeric OpenHour.
    document.parse("<TovinPlaces><Place Name=\"P\"><Open OpenHour=\"x\"/></Place></TovinPlaces>");
    const XmlPlace place = XmlTovinPlaces(document.documentElement()).place(0);
    // On Monday the first entry is read, and the bad OpenHour throws Error instead of counting as
    // closed.
    EXPECT_THROW(isPlaceOpen(place, {2024, 1, 1, 12, 0, 0}), Error) << "not a number";
    // On Tuesday a second entry would be read; there is none, and that also throws Error.
    EXPECT_THROW(isPlaceOpen(place, {2024, 1, 2, 12, 0, 0}), Error) << "no second entry";
}

// ---- OpenPlaceNames

class OpenPlaceNamesTest : public ::testing::Test {
protected:
    void write(const std::vector<PlaceText>& places) {
        // The file is written before each recompute, because the document member below reads the
        // same path.
        test::writeBytes(dir / "PLACES.xml", placesXml(places));
    }
    test::TempDir dir;
    // Declared after dir, so the temporary directory exists before this path is built from it.
    PlacesDocument document{dir / "PLACES.xml"};
    OpenPlaceNames open;
    // 2024-01-01 is a Monday, so the first Open entry of each place applies at this time.
    LocalDateTime mondayNoon{2024, 1, 1, 12, 0, 0};
};

TEST_F(OpenPlaceNamesTest, AllOpenInHereOrder) {
    write({everyDay("C", allDay, {"A"}), everyDay("A", allDay, {"B"}), everyDay("B", allDay)});
    open.recompute(document, "C", mondayNoon);
    // The open names keep the here order: own includes, then the current place, then what those
    // include.
    EXPECT_THAT(open.names(), ElementsAre("A", "C", "B"));
}

// C is open only from 9 to 11, so at noon it is dropped. A stays in because it is open, and B
// drops out because it is closed all day. Each here name is filtered on its own.
TEST_F(OpenPlaceNamesTest, ClosedCurrentPlaceIsLeftOutButItsOpenIncludesCount) {
    write(
        {everyDay("C", {9, 0, 11, 0}, {"A"}), everyDay("A", allDay, {"B"}), everyDay("B", closed)});
    open.recompute(document, "C", mondayNoon);
    EXPECT_THAT(open.names(), ElementsAre("A"));
}

TEST_F(OpenPlaceNamesTest, MembershipIgnoresLetterCase) {
    write({everyDay("Café", allDay)});
    open.recompute(document, "Café", mondayNoon);
    // Letter case is ignored beyond ASCII, so "CAFÉ" matches "Café".
    EXPECT_TRUE(open.contains("CAFÉ"));
    EXPECT_TRUE(open.contains("café"));
    // An unaccented letter is a different character, and a trailing blank is not trimmed.
    EXPECT_FALSE(open.contains("Cafe"));
    EXPECT_FALSE(open.contains("Café "));
}

TEST_F(OpenPlaceNamesTest, UnknownOrNoCurrentPlaceGivesAnEmptyList) {
    write({everyDay("A", allDay)});
    open.recompute(document, "A", mondayNoon);
    ASSERT_THAT(open.names(), ElementsAre("A"));
    // The here list of an unknown name holds only that name, and no place of that name exists to
    // be open, so the list ends up empty.
    open.recompute(document, "Deleted", mondayNoon);
    EXPECT_THAT(open.names(), IsEmpty());
    // The same holds for the empty name.
    open.recompute(document, "", mondayNoon);
    EXPECT_THAT(open.names(), IsEmpty());
}

TEST_F(OpenPlaceNamesTest, UnloadableFileFailsAndKeepsTheLastList) {
    write({everyDay("A", allDay)});
    open.recompute(document, "A", mondayNoon);
    // A document for a file that was never written, in the same temporary directory.
    PlacesDocument missing(dir / "missing.xml");
    // The failed load throws, and the names from the last successful recompute are kept rather
    // than cleared.
    EXPECT_THROW(open.recompute(missing, "A", mondayNoon), Error);
    EXPECT_THAT(open.names(), ElementsAre("A"));
}

} // namespace
} // namespace kelvaro
