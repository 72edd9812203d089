// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/calendar/reminders.h"

#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kelvaro {
namespace {

// A fixed afternoon time, so only the date matters to these cases.
LocalDateTime day(int year, int month, int dayOfMonth) {
    return LocalDateTime{year, month, dayOfMonth, 14, 30, 0};
}

// The first field is true for a solar month and day; lunar() passes false.
AnuListData solar(int month, int dayOfMonth, std::string name) {
    return AnuListData{true, month, dayOfMonth, std::move(name)};
}

AnuListData lunar(int month, int dayOfMonth, std::string name) {
    return AnuListData{false, month, dayOfMonth, std::move(name)};
}

// Today 2004-01-21 is lunar 2003-12-30; lunar 2004-01-01 is 2004-01-22.
TEST(RefreshReminders, linesFollowTheListOrderOnTheLastDayOfALunarYear) {
    // Lines keep the list's order, and entries that have passed or lie at a distance with no
    // wording give none. Jan 27 is 6 days away and Jan 20 has passed. Feb 5 is 15 days and Feb 20
    // is 30 days after Jan 21. Lunar 1-1 is taken in lunar 2004 rather than today's lunar 2003, so
    // it is tomorrow.
    const std::vector<AnuListData> list{
        solar(1, 27, "Five and a bit"), lunar(1, 1, "Spring festival"),
        solar(1, 21, "Wedding day"),    solar(1, 22, "Birthday"),
        solar(1, 26, "Trip"),           solar(2, 5, "Exam"),
        solar(2, 20, "Concert"),        solar(1, 20, "Yesterday's party"),
    };
    const std::vector<std::string> expected{
        "Tomorrow is Spring festival", "Today is Wedding day",       "Tomorrow is Birthday",
        "5 days later is Trip",        "Half a month later is Exam", "One month later is Concert",
    };
    EXPECT_EQ(refreshReminders(list, day(2004, 1, 21)), expected);
}

struct ReminderCase {
    const char* name;
    LocalDateTime today;
    AnuListData anniversary;
    std::optional<std::string> line;
};

void PrintTo(const ReminderCase& c, std::ostream* os) {
    *os << c.name;
}

class ReminderLine : public testing::TestWithParam<ReminderCase> {};

TEST_P(ReminderLine, isChosenFromTheDistance) {
    const ReminderCase& c = GetParam();
    // A regular anniversary after the one under test shows that the list goes on.
    const std::vector<AnuListData> list{c.anniversary, solar(c.today.month, c.today.day, "Next")};
    // The case's line, if it has one, comes before the line for Next.
    std::vector<std::string> expected;
    if (c.line) {
        expected.push_back(*c.line);
    }
    expected.push_back("Today is Next");
    EXPECT_EQ(refreshReminders(list, c.today), expected);
}

// Dates that do not exist in today's year give no line: Feb 29 in 2005, April 31, month 13 or 0,
// and day 0. On 2004-12-31, solar 1-1 is taken in 2004 and has passed. Month 2 of lunar 2005 has a
// day 30, falling on 2005-04-08, five days after 04-03, while month 1 has none. In 2033, month 8
// starts on 08-25, so its day 15 is 09-08. On 2006-01-05, lunar 12-08 of 2005 is two days off, yet
// no line comes.
INSTANTIATE_TEST_SUITE_P(
    Table, ReminderLine,
    testing::Values(
        ReminderCase{"TwoDays", day(2004, 3, 1), solar(3, 3, "x"), "2 days later is x"},
        ReminderCase{"ThreeDays", day(2004, 3, 1), solar(3, 4, "x"), "3 days later is x"},
        ReminderCase{"SixDays", day(2004, 3, 1), solar(3, 7, "x"), std::nullopt},
        ReminderCase{"FourteenDays", day(2004, 3, 1), solar(3, 15, "x"), std::nullopt},
        ReminderCase{"ThirtyOneDays", day(2004, 3, 1), solar(4, 1, "x"), std::nullopt},
        ReminderCase{"LeapDayInALeapYear", day(2004, 2, 27), solar(2, 29, "x"),
                     "2 days later is x"},
        ReminderCase{"LeapDayInAnOrdinaryYear", day(2005, 2, 27), solar(2, 29, "x"), std::nullopt},
        ReminderCase{"ThirtyFirstOfApril", day(2004, 4, 29), solar(4, 31, "x"), std::nullopt},
        ReminderCase{"ThirtiethOfFebruary", day(2004, 2, 27), solar(2, 30, "x"), std::nullopt},
        ReminderCase{"MonthThirteen", day(2004, 12, 31), solar(13, 1, "x"), std::nullopt},
        ReminderCase{"MonthZero", day(2004, 1, 1), solar(0, 1, "x"), std::nullopt},
        ReminderCase{"DayZero", day(2004, 2, 28), solar(3, 0, "x"), std::nullopt},
        ReminderCase{"NewYearSeenOnNewYearsEve", day(2004, 12, 31), solar(1, 1, "x"), std::nullopt},
        ReminderCase{"NameKeepsItsSpaces", day(2004, 5, 5), solar(5, 6, "  x  "),
                     "Tomorrow is   x  "},
        ReminderCase{"LunarLookedUpInTheNextLunarYear", day(2006, 1, 5), lunar(12, 8, "Laba"),
                     std::nullopt},
        ReminderCase{"LunarDayThirtyOfAShortMonth", day(2005, 3, 1), lunar(1, 30, "x"),
                     std::nullopt},
        ReminderCase{"LunarDayThirtyOfALongMonth", day(2005, 4, 3), lunar(2, 30, "x"),
                     "5 days later is x"},
        ReminderCase{"LunarMonthThirteen", day(2004, 1, 21), lunar(13, 1, "x"), std::nullopt},
        ReminderCase{"LunarOutsideTheTable", day(2050, 1, 1), lunar(1, 1, "x"), std::nullopt},
        ReminderCase{"LunarMidAutumnIn2033", day(2033, 9, 8), lunar(8, 15, "Mid-autumn"),
                     "Today is Mid-autumn"}),
    [](const testing::TestParamInfo<ReminderCase>& info) { return info.param.name; });

// No heading or placeholder line is added when there is nothing to remind.
TEST(RefreshReminders, emptyListGivesNoLines) {
    EXPECT_TRUE(refreshReminders({}, day(2004, 1, 21)).empty());
}

// The short date text is copied as given and followed by a space and the lunar text. At 23:30 the
// lunar date stays that of the solar day, unlike solarToLunar from 23:00, and outside the table
// the text is Unknown date.
TEST(LunarTodayText, followsTheShortDateWithTheLunarDate) {
    EXPECT_EQ(lunarTodayText("22/01/2004", day(2004, 1, 22)), "22/01/2004 甲申猴年一月一日");
    EXPECT_EQ(lunarTodayText("21/01/2004", LocalDateTime{2004, 1, 21, 23, 30, 0}),
              "21/01/2004 癸未羊年十二月卅○日");
    EXPECT_EQ(lunarTodayText("1/1/51", day(2051, 1, 1)), "1/1/51 Unknown date");
}

} // namespace
} // namespace kelvaro
