// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/calendar/day_notes.h"

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using namespace std::chrono;

TEST(LunarNames, followTheWallCalendar) {
    // Days 1 to 10 take 初, 11 to 19 start with 十, 21 to 29 start with 廿, and 20 and 30 have their
    // own names. 0 and 31 are outside the month and give "".
    const std::pair<int, const char*> days[] = {{1, "初一"},  {5, "初五"},  {10, "初十"},
                                                {11, "十一"}, {19, "十九"}, {20, "二十"},
                                                {21, "廿一"}, {29, "廿九"}, {30, "三十"},
                                                {0, ""},      {31, ""}};
    for (const auto& [day, name] : days)
        EXPECT_EQ(lunarDayName(day), name) << day;
    // Months 1, 11 and 12 have their own names; the others use numerals. A leap month takes the 闰
    // prefix, and 13 gives "".
    EXPECT_EQ(lunarMonthName(1, false), "正月");
    EXPECT_EQ(lunarMonthName(8, false), "八月");
    EXPECT_EQ(lunarMonthName(10, false), "十月");
    EXPECT_EQ(lunarMonthName(11, false), "冬月");
    EXPECT_EQ(lunarMonthName(12, false), "腊月");
    EXPECT_EQ(lunarMonthName(4, true), "闰四月");
    EXPECT_EQ(lunarMonthName(13, false), "");
}

struct CaptionCase {
    year_month_day date;
    const char* caption;
};

class LunarCaption : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(LunarCaption, isTheLunarDayOrTheNewMonthsName) {
    // With an empty anniversary list, only the caption is under test.
    EXPECT_EQ(dayNotes(GetParam().date, {}).lunarCaption, GetParam().caption);
}

INSTANTIATE_TEST_SUITE_P(
    Days, LunarCaption,
    ::testing::Values(CaptionCase{2024y / February / 10d, "正月"}, // the new year
                      CaptionCase{2024y / February / 14d, "初五"},
                      CaptionCase{2024y / February / 24d, "十五"},
                      CaptionCase{2024y / March / 3d, "廿三"},
                      CaptionCase{2024y / March / 10d, "二月"},
                      CaptionCase{2024y / September / 17d, "十五"},
                      CaptionCase{2023y / February / 20d, "二月"},
                      CaptionCase{2023y / March / 22d, "闰二月"}, // the leap month's first day
                      CaptionCase{2023y / March / 23d, "初二"},
                      CaptionCase{1899y / December / 31d, ""}, // before the lunar table
                      CaptionCase{2050y / June / 1d, ""},      // after it
                      CaptionCase{2023y / February / 29d, ""})); // no such day

TEST(DayNotes, markAnniversariesOfBothCalendars) {
    const std::vector<AnuListData> list{{true, 12, 13, "Ann's birthday"},
                                        {false, 8, 15, "Moon festival"},
                                        {false, 2, 1, "Second month"}};
    const std::pair<year_month_day, bool> cases[] = {
        {2026y / December / 13d, true},  // solar, any year
        {2025y / December / 13d, true},  //
        {2026y / December / 12d, false}, //
        {2024y / September / 17d, true}, // lunar 8-15
        {2024y / September / 16d, false},
        {2023y / February / 20d, true}, // lunar 2-1
        {2023y / March / 22d, false},   // the leap second month's first day is not it
        {1899y / August / 15d, false},  // outside the lunar table: only solar ones can match
    };
    // A day is marked when any entry matches. Solar entries match the Gregorian month and day in
    // any year, and lunar ones match the lunar month and day. A leap month does not match its
    // plain month number.
    for (const auto& [date, marked] : cases)
        EXPECT_EQ(dayNotes(date, list).anniversary, marked) << int(date.year()) << '-'
                                                             << unsigned(date.month()) << '-'
                                                             << unsigned(date.day());
    // 1899-12-13 lies outside the lunar table yet is marked, because the solar entry 12-13
    // matches.
    EXPECT_TRUE(dayNotes(1899y / December / 13d, list).anniversary);
}

} // namespace
} // namespace kelvaro
