// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/schedule/side_by_side.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace kelvaro {

// Found by argument-dependent lookup, so it stands beside the type's namespace.
void PrintTo(const SideBySide& p, std::ostream* out) {
    *out << p.column << "/" << p.columns;
}

namespace {

struct Case {
    std::string name;
    std::vector<Span> spans;
    std::vector<SideBySide> expected;
};

class PlaceSideBySide : public ::testing::TestWithParam<Case> {};

TEST_P(PlaceSideBySide, GivesEachSpanItsColumn) {
    EXPECT_EQ(placeSideBySide(GetParam().spans), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlaceSideBySide,
    ::testing::Values(
        Case{"NothingToPlace", {}, {}}, Case{"OneSpanTakesTheWholeColumn", {{540, 600}}, {{0, 1}}},
        Case{"SpansThatOnlyTouchStayFullWidth", {{540, 600}, {600, 660}}, {{0, 1}, {0, 1}}},
        Case{"TwoOverlappingStandSideBySide", {{540, 660}, {600, 720}}, {{0, 2}, {1, 2}}},
        Case{"TheLongerOfEqualStartsKeepsTheLeft", {{540, 570}, {540, 720}}, {{1, 2}, {0, 2}}},
        // The third overlaps only the second, yet the group lines up in two columns, and
        // it takes the first column again as that is free by then.
        Case{
            "AChainSharesOneCount", {{540, 600}, {570, 660}, {620, 700}}, {{0, 2}, {1, 2}, {0, 2}}},
        Case{"ThreeAtOnceMakeThreeColumns",
             {{540, 600}, {545, 600}, {550, 600}, {700, 760}},
             {{0, 3}, {1, 3}, {2, 3}, {0, 1}}},
        Case{"OrderGivenIsKept", {{600, 720}, {540, 660}}, {{1, 2}, {0, 2}}},
        Case{"ASpanWithoutLengthStillTakesAColumn", {{540, 540}, {540, 600}}, {{1, 2}, {0, 2}}}),
    [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

} // namespace
} // namespace kelvaro
