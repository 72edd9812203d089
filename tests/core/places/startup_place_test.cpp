// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/places/startup_place.h"

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

// Each case gives the place names in list order, the stored startup name and the index expected,
// with nullopt meaning no selection.
struct StartupCase {
    const char* name;
    std::vector<std::string> entries;
    const char* stored;
    std::optional<std::size_t> selected;
};

class StartupPlaceTable : public ::testing::TestWithParam<StartupCase> {};

TEST_P(StartupPlaceTable, Selects) {
    const StartupCase& c = GetParam();
    EXPECT_EQ(startupPlaceIndex(c.entries, c.stored), c.selected);
}

// Matching ignores letter case, also for accented letters, and takes the first of several matches;
// STRASSE does not match Straße, and a name without a match, including one with a trailing blank,
// falls back to index 0, while an empty list selects nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartupPlaceTable,
    ::testing::Values(StartupCase{"ExactName", {"Home", "Office"}, "Office", 1},
                      StartupCase{"OtherLetterCase", {"Home", "Straße"}, "STRASSE", 0},
                      StartupCase{"OtherLetterCaseSameLength", {"Home", "Café"}, "CAFÉ", 1},
                      StartupCase{
                          "FirstOfNamesDifferingInCase", {"Home", "shop", "Shop"}, "SHOP", 1},
                      StartupCase{"DeletedPlaceSelectsTheFirst", {"Home", "Office"}, "Gone", 0},
                      StartupCase{"TrailingBlankIsNotIgnored", {"Home", "Office"}, "Office ", 0},
                      StartupCase{"EmptyStoredNameSelectsTheFirst", {"", "Home"}, "", 0},
                      StartupCase{"NoEntriesNoSelection", {}, "Home", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kelvaro
