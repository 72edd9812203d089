// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/jobs/next_opening_change.h"
#include "core/places/places_document.h"
#include "places/places_text.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <optional>

namespace kelvaro {
namespace {

using test::everyDay;
using test::Hours;
using test::PlaceText;

// 2024-05-06 is a Monday.
struct ChangeCase {
    // Becomes the test's name through the naming lambda at the end of the instantiation.
    const char* name;
    std::vector<PlaceText> places;
    // The place the user is at; only it and the places inside its here count.
    const char* current;
    LocalDateTime now;
    // Empty when no place of here ever opens or closes again.
    std::optional<LocalDateTime> next;
};

class NextOpeningChange : public ::testing::TestWithParam<ChangeCase> {};

// Each case writes its places to a fresh file, loads it and compares the single computed moment.
TEST_P(NextOpeningChange, IsTheFirstMinuteAPlaceOfHereOpensOrCloses) {
    const ChangeCase& c = GetParam();
    testing::TempFolder folder;
    testing::writeBytes(folder / "PLACES.xml", test::placesXml(c.places));
    PlacesDocument document(folder / "PLACES.xml");
    EXPECT_EQ(nextOpeningChange(document.root(), c.current, c.now), c.next);
}

// week[0] is Monday, as a_week_ahead shows: after Monday's close, the next opening is the
// following Monday.
PlaceText onlyMonday(std::string name, Hours hours) {
    PlaceText place = everyDay(std::move(name), {0, 0, -1, 0}); // never open
    place.week[0] = hours;
    return place;
}

// Hour and minute of opening, then of the last open minute. 17:30 stays open through 17:30:59, so
// the place closes at 17:31.
const Hours office{9, 0, 17, 30};

// In the_earliest_place_of_here, the third argument puts Shop within Home's here, so Shop's 7:15
// opening is the answer; without it the result is empty. Home open 0:00 to 23:59 never changes.
// Bar's 22:00 to 2:00 closes before it opens, so it never opens. An unknown current place gives no
// change.
INSTANTIATE_TEST_SUITE_P(
    Moments, NextOpeningChange,
    ::testing::Values(
        ChangeCase{"opens_at_nine",
                   {everyDay("Office", office)},
                   "Office",
                   {2024, 5, 6, 8, 59, 59},
                   LocalDateTime{2024, 5, 6, 9, 0, 0}},
        // Open until 17:30:59, so the change is 17:31.
        ChangeCase{"closes_after_the_last_open_minute",
                   {everyDay("Office", office)},
                   "Office",
                   {2024, 5, 6, 9, 0, 0},
                   LocalDateTime{2024, 5, 6, 17, 31, 0}},
        ChangeCase{"after_closing_the_next_morning",
                   {everyDay("Office", office)},
                   "Office",
                   {2024, 5, 6, 17, 31, 0},
                   LocalDateTime{2024, 5, 7, 9, 0, 0}},
        ChangeCase{"end_of_the_year",
                   {everyDay("Office", office)},
                   "Office",
                   {2024, 12, 31, 20, 0, 0},
                   LocalDateTime{2025, 1, 1, 9, 0, 0}},
        ChangeCase{"the_earliest_place_of_here",
                   {everyDay("Home", {0, 0, 23, 59}, {"Shop"}), everyDay("Shop", {7, 15, 12, 0})},
                   "Home",
                   {2024, 5, 6, 6, 0, 0},
                   LocalDateTime{2024, 5, 6, 7, 15, 0}},
        ChangeCase{"places_outside_here_do_not_count",
                   {everyDay("Home", {0, 0, 23, 59}), everyDay("Shop", {7, 15, 12, 0})},
                   "Home",
                   {2024, 5, 6, 6, 0, 0},
                   std::nullopt},
        // Hand-edited hours far beyond a day: never open, and no arithmetic overflows.
        ChangeCase{"hours_far_beyond_the_day_never_open",
                   {everyDay("Home", {660666669, 0, 660666669, 30})},
                   "Home",
                   {2024, 5, 6, 6, 0, 0},
                   std::nullopt},
        ChangeCase{"open_round_the_clock_never_changes",
                   {everyDay("Home", {0, 0, 23, 59})},
                   "Home",
                   {2024, 5, 6, 6, 0, 0},
                   std::nullopt},
        ChangeCase{"hours_past_midnight_are_never_open",
                   {everyDay("Bar", {22, 0, 2, 0})},
                   "Bar",
                   {2024, 5, 6, 21, 0, 0},
                   std::nullopt},
        ChangeCase{"a_week_ahead",
                   {onlyMonday("Market", {8, 0, 12, 0})},
                   "Market",
                   {2024, 5, 6, 12, 1, 0},
                   LocalDateTime{2024, 5, 13, 8, 0, 0}},
        // Open all Monday, closed Tuesday: the change is Tuesday's midnight.
        ChangeCase{"closing_at_midnight",
                   {onlyMonday("Market", {0, 0, 23, 59})},
                   "Market",
                   {2024, 5, 6, 23, 59, 30},
                   LocalDateTime{2024, 5, 7, 0, 0, 0}},
        ChangeCase{"no_such_place",
                   {everyDay("Office", office)},
                   "Moon",
                   {2024, 5, 6, 8, 0, 0},
                   std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kelvaro
