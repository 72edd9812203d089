// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/calendar/conversion_error.h"
#include "core/calendar/lunar_calendar.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace kelvaro {
namespace {

// Builds a non-leap date with the fifth brace field, the weekday, left at 0; the range test's
// first day {1900, 1, 1, 0, 3, false} shows that this field holds weekday 3.
CalendarDate date(int year, int month, int day, int hour = 0) {
    return CalendarDate{year, month, day, hour, 0, false};
}

// Same as date() at hour 0, but with isLeap set, so the month is the leap month that repeats the
// given month number.
CalendarDate leapDate(int year, int month, int day) {
    return CalendarDate{year, month, day, 0, 0, true};
}

// --- Solar to lunar -----------------------------------------------------------------------

struct ConversionCase {
    // Serves as the gtest case name through PrintTo and the name generator, so it must be unique
    // and made only of letters, digits and underscores.
    const char* name;
    CalendarDate solar;
    std::optional<CalendarDate> lunar; // empty: the date cannot be converted
    std::string text;                  // lunarToText of the result, when given
};

// Makes gtest print just the case name in failure output instead of the struct's bytes.
void PrintTo(const ConversionCase& c, std::ostream* os) {
    *os << c.name;
}

class SolarToLunar : public testing::TestWithParam<ConversionCase> {};

TEST_P(SolarToLunar, convertsOrRefuses) {
    const ConversionCase& c = GetParam();
    // A sentinel with year 1, far outside the convertible range, and isLeap true; a refused
    // conversion must leave the output exactly equal to it.
    const CalendarDate untouched{1, 2, 3, 4, 5, true};
    CalendarDate lunar = untouched;
    const bool ok = solarToLunar(c.solar, lunar);
    if (!c.lunar) {
        EXPECT_FALSE(ok);
        EXPECT_EQ(lunar, untouched);
        return;
    }
    ASSERT_TRUE(ok);
    // Fields are compared one by one because the conversion also fills weekday, which the table's
    // expected dates leave at 0.
    EXPECT_EQ(lunar.year, c.lunar->year);
    EXPECT_EQ(lunar.month, c.lunar->month);
    EXPECT_EQ(lunar.day, c.lunar->day);
    EXPECT_EQ(lunar.isLeap, c.lunar->isLeap);
    // The hour passes through from the solar date unchanged, even when 23:00 moved the date on by
    // a day.
    EXPECT_EQ(lunar.hour, c.solar.hour);
    if (!c.text.empty()) {
        EXPECT_EQ(lunarToText(lunar), c.text);
    }
}

// The range runs from 1900-01-31 (lunar 1900-01-01) to 2050-01-22 (lunar 2049-12-29). From 23:00 a
// solar day counts as the next one: 2004-01-21 23:00 gives lunar 2004-01-01, while 22:00 stays on
// 2003-12-30, and 23:00 on the last day falls out of range. 2004's leap month comes after month 2,
// so day 30 of month 2 (2004-03-20) is followed by leap month 2, day 1. Dates that do not exist,
// such as 2001-02-29 or month 13, are refused rather than rolled over.
INSTANTIATE_TEST_SUITE_P(
    Table, SolarToLunar,
    testing::Values(
        ConversionCase{"FirstDayOfRange", date(1900, 1, 31), date(1900, 1, 1), "庚子鼠年一月一日"},
        ConversionCase{"LastDayOfFirstMonth", date(1900, 2, 28), date(1900, 1, 29), ""},
        ConversionCase{"SecondMonthOf1900", date(1900, 3, 1), date(1900, 2, 1), ""},
        ConversionCase{"LastDayOfLunar2003", date(2004, 1, 21), date(2003, 12, 30),
                       "癸未羊年十二月卅○日"},
        ConversionCase{"LunarNewYear2004", date(2004, 1, 22), date(2004, 1, 1), "甲申猴年一月一日"},
        ConversionCase{"ThirtiethOfMonthTwo", date(2004, 3, 20), date(2004, 2, 30),
                       "甲申猴年二月卅○日"},
        ConversionCase{"LeapMonthTwoOf2004", date(2004, 3, 21), leapDate(2004, 2, 1),
                       "甲申猴年闰二月一日"},
        ConversionCase{"ElevenPmCountsAsNextDay", date(2004, 1, 21, 23), date(2004, 1, 1), ""},
        ConversionCase{"TenPmStaysOnTheDay", date(2004, 1, 21, 22), date(2003, 12, 30), ""},
        ConversionCase{"LeapDay2000", date(2000, 2, 29), date(2000, 1, 25), "庚辰龙年一月廿五日"},
        ConversionCase{"NoLeapDayIn2001", date(2001, 2, 29), std::nullopt, ""},
        ConversionCase{"ThirtyFirstOfApril", date(2004, 4, 31), std::nullopt, ""},
        ConversionCase{"MonthThirteen", date(2004, 13, 1), std::nullopt, ""},
        ConversionCase{"DayZero", date(2004, 3, 0), std::nullopt, ""},
        ConversionCase{"LastDayOfRange", date(2050, 1, 22), date(2049, 12, 29), ""},
        ConversionCase{"PastTheRange", date(2050, 1, 23), std::nullopt, ""},
        ConversionCase{"ElevenPmOnTheLastDay", date(2050, 1, 22, 23), std::nullopt, ""},
        ConversionCase{"DayBeforeTheRange", date(1900, 1, 30), std::nullopt, ""},
        ConversionCase{"Year1201", date(1201, 1, 1), std::nullopt, ""},
        ConversionCase{"Year1200", date(1200, 6, 1), std::nullopt, ""},
        // 2033 has its leap month after month 11 (lunar new year 2033-01-31, leap month
        // from 2033-12-22, lunar new year 2034 on 2034-02-19).
        ConversionCase{"LunarNewYear2033", date(2033, 1, 31), date(2033, 1, 1), ""},
        ConversionCase{"MonthEightOf2033", date(2033, 8, 25), date(2033, 8, 1), ""},
        ConversionCase{"LastDayOfMonthEleven2033", date(2033, 12, 21), date(2033, 11, 30), ""},
        ConversionCase{"LeapMonthElevenOf2033", date(2033, 12, 22), leapDate(2033, 11, 1),
                       "癸丑牛年闰十一月一日"},
        ConversionCase{"MonthTwelveOf2033", date(2034, 1, 20), date(2033, 12, 1), ""},
        ConversionCase{"LastDayOfLunar2033", date(2034, 2, 18), date(2033, 12, 30), ""},
        ConversionCase{"LunarNewYear2034", date(2034, 2, 19), date(2034, 1, 1), ""}),
    [](const testing::TestParamInfo<ConversionCase>& info) { return info.param.name; });

// The weekday counts from 0 for Sunday, so 3 is Wednesday and 4 is Thursday.
TEST(SolarToLunarWeekday, isTheWeekdayOfTheSolarDate) {
    CalendarDate lunar;
    ASSERT_TRUE(solarToLunar(date(1900, 1, 31), lunar));
    EXPECT_EQ(lunar.weekday, 3); // Wednesday
    ASSERT_TRUE(solarToLunar(date(2004, 1, 22), lunar));
    EXPECT_EQ(lunar.weekday, 4); // Thursday
    ASSERT_TRUE(solarToLunar(date(2004, 1, 25), lunar));
    EXPECT_EQ(lunar.weekday, 0); // Sunday
}

// There are two day counts: solarDayNumber counts 1201-01-01 as 0, and solarDaysFromBase counts
// 1900-01-31 as 0, which is day 255334 of the first count. Days before the base give negatives, so
// one day earlier is -1, and 2004-01-22 lies 37976 days after the base.
TEST(SolarDayCount, countsFromBothBases) {
    EXPECT_EQ(solarDayNumber(date(1201, 1, 1)), 0);
    EXPECT_EQ(solarDayNumber(date(1900, 1, 31)), 255334);
    EXPECT_EQ(solarDaysFromBase(date(1900, 1, 31)), 0);
    EXPECT_EQ(solarDaysFromBase(date(1900, 1, 30)), -1);
    EXPECT_EQ(solarDaysFromBase(date(2004, 1, 22)), 37976);
}

// Divisibility by 4 makes a leap year, except for centuries, which need 400: 1900 is not a leap
// year, 2000 is.
TEST(IsLeapYear, followsTheGregorianRule) {
    EXPECT_TRUE(isLeapYear(2004));
    EXPECT_FALSE(isLeapYear(2005));
    EXPECT_FALSE(isLeapYear(1900));
    EXPECT_TRUE(isLeapYear(2000));
}

// --- Days until a lunar date --------------------------------------------------------------

struct UntilCase {
    const char* name;
    CalendarDate solar;
    CalendarDate lunar;
    // The number of days from the solar date forward to that exact lunar date, or -1 when it has
    // passed or cannot be placed.
    int days;
};

void PrintTo(const UntilCase& c, std::ostream* os) {
    *os << c.name;
}

class DaysUntilLunar : public testing::TestWithParam<UntilCase> {};

TEST_P(DaysUntilLunar, countsDaysOrGivesMinusOne) {
    const UntilCase& c = GetParam();
    // Unlike in solarToLunar, the hour plays no part here: 2004-01-21 23:00 is still one day
    // before lunar 2004-01-01.
    EXPECT_EQ(daysUntilLunar(c.solar, c.lunar), c.days);
}

// Month 12 of lunar 2005 has 29 days, so its day 30 gives -1. Month 2 has 30 days, and 2005-03-01
// plus 38 days reaches 2005-04-08. Leap month 2 of 2004 starts on 2004-03-21 and lasts 29 days, so
// month 3 starts 29 days later. A leap flag on month 3 gives -1 because 2004 has no leap month 3.
// Lunar years outside 1900 to 2049, months outside 1 to 12, and day 0 all give -1.
INSTANTIATE_TEST_SUITE_P(
    Table, DaysUntilLunar,
    testing::Values(UntilCase{"Tomorrow", date(2004, 1, 21), date(2004, 1, 1), 1},
                    UntilCase{"SameDay", date(2004, 1, 22), date(2004, 1, 1), 0},
                    UntilCase{"AlreadyPassed", date(2004, 1, 23), date(2004, 1, 1), -1},
                    UntilCase{"HourIsIgnored", date(2004, 1, 21, 23), date(2004, 1, 1), 1},
                    UntilCase{"ShortMonthTwelve", date(2006, 1, 1), date(2005, 12, 8), 6},
                    UntilCase{"DayThirtyOfShortMonth", date(2006, 1, 1), date(2005, 12, 30), -1},
                    UntilCase{"DayThirtyOfShortMonthOne", date(2005, 1, 1), date(2005, 1, 30), -1},
                    UntilCase{"DayThirtyOfLongMonthTwo", date(2005, 3, 1), date(2005, 2, 30), 38},
                    UntilCase{"LeapMonthTwoOf2004", date(2004, 3, 21), leapDate(2004, 2, 1), 0},
                    UntilCase{"MonthAfterTheLeapMonth", date(2004, 3, 21), date(2004, 3, 1), 29},
                    UntilCase{"NotTheLeapMonth", date(2004, 3, 21), leapDate(2004, 3, 1), -1},
                    UntilCase{"LunarYear2050", date(2004, 1, 1), date(2050, 1, 1), -1},
                    UntilCase{"LunarYear1899", date(2004, 1, 1), date(1899, 1, 1), -1},
                    UntilCase{"LunarMonthZero", date(2004, 1, 1), date(2004, 0, 1), -1},
                    UntilCase{"LunarMonthThirteen", date(2004, 1, 1), date(2004, 13, 1), -1},
                    UntilCase{"LunarDayZero", date(2004, 1, 21), date(2004, 1, 0), -1},
                    UntilCase{"SolarDateInvalid", date(2001, 2, 29), date(2001, 1, 1), -1},
                    UntilCase{"LeapMonthElevenOf2033", date(2033, 12, 1), leapDate(2033, 11, 1),
                              21}),
    [](const testing::TestParamInfo<UntilCase>& info) { return info.param.name; });

// --- Failure messages ---------------------------------------------------------------------

struct FailureCase {
    const char* name;
    std::function<void()> operation;
    // Compared whole against what(), so any change of wording fails the case.
    std::string message;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class ConversionFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(ConversionFailure, carriesItsMessage) {
    const FailureCase& c = GetParam();
    try {
        // FAIL() returns from the test body, so it is reached only when the operation threw
        // nothing; exceptions of other types escape the catch and fail the test.
        c.operation();
        FAIL() << "no ConversionError";
    } catch (const ConversionError& e) {
        EXPECT_EQ(std::string(e.what()), c.message);
    }
}

// A day count of 54779 is one past the last day: offsets from lunar 1900-01-01 run from 0 to
// 54778, so the conversion reaches year index 150, beyond the table. Month 12 of lunar 2005 has
// only 29 days, so day 30 is refused.
INSTANTIATE_TEST_SUITE_P(
    Table, ConversionFailure,
    testing::Values(FailureCase{"YearBefore1201", [] { solarDayNumber(date(1200, 1, 1)); },
                                "年份 1200 小于 1201，无法处理"},
                    FailureCase{"DayBeyondMonth", [] { solarDayNumber(date(2001, 2, 29)); },
                                "每月天数数据错误"},
                    FailureCase{"CountPastLunar2049",
                                [] {
                                    // daysToLunar turns a day offset from lunar 1900-01-01 into a
                                    // lunar date.
                                    CalendarDate lunar;
                                    daysToLunar(54779, lunar);
                                },
                                "年份数 150 超出能处理的范围"},
                    FailureCase{"MonthIsNotTheLeapMonth",
                                [] { lunarDaysFromBase(leapDate(2004, 3, 1)); },
                                "指定月份 3 并非闰月"},
                    FailureCase{"DayBeyondLunarMonth",
                                [] { lunarDaysFromBase(date(2005, 12, 30)); }, "日期 30 超出范围"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// --- Tables and text ----------------------------------------------------------------------

TEST(LunarTables, yearLengthsAndLeapYearsAreConsistent) {
    createLunarTables();
    int total = 0;
    int leapYears = 0;
    // Covers year indices 0 to lunarYearCount-1, which are lunar years 1900 to 2049; each failure
    // message names the lunar year.
    for (int i = 0; i < lunarYearCount; ++i) {
        const std::uint32_t info = lunarYearInfo[i];
        // Bits from 17 upward must be clear in every year descriptor.
        EXPECT_EQ(info >> 17, 0u) << 1900 + i;
        const int length = daysOfYear().daysOf(i);
        // Non-zero low four bits mark a year with a leap month, since they hold its number, as the
        // next test checks. Such years have 13 months and so 383 to 385 days; the others have 353
        // to 355.
        if ((info & 0xF) != 0) {
            ++leapYears;
            EXPECT_GE(length, 383) << 1900 + i;
            EXPECT_LE(length, 385) << 1900 + i;
        } else {
            EXPECT_GE(length, 353) << 1900 + i;
            EXPECT_LE(length, 355) << 1900 + i;
        }
        total += length;
    }
    // 54779 days is the whole convertible range, the same count used by the range walk and by the
    // CountPastLunar2049 failure.
    EXPECT_EQ(leapYears, 55);
    EXPECT_EQ(total, 54779);
    EXPECT_THROW(daysOfYear().daysOf(150), std::out_of_range);
}

TEST(DaysOfMonthes, putsTheLeapMonthAfterItsOrdinaryMonth) {
    // Year index 0 is lunar 1900. Slot 9 holds leap month 8 right after month 8, so slots 10 to 13
    // hold months 9 to 12. Index 0 of expected is unused, and the slots add up to 384 days.
    const DaysOfMonthes months(0); // 1900: leap month after month 8
    EXPECT_EQ(months.yearIndex(), 0);
    EXPECT_EQ(months.leapMonth(), 8);
    const int expected[14] = {0, 29, 30, 29, 29, 30, 29, 30, 30, 29, 30, 30, 29, 30};
    for (int slot = 1; slot <= 13; ++slot) {
        EXPECT_EQ(months.daysOf(slot), expected[slot]) << slot;
    }
    // Without a leap month, slot 12 is month 12 and slot 13 holds 0 days.
    const DaysOfMonthes noLeap(105); // 2005
    EXPECT_EQ(noLeap.leapMonth(), 0);
    EXPECT_EQ(noLeap.daysOf(12), 29);
    EXPECT_EQ(noLeap.daysOf(13), 0);
    EXPECT_EQ(noLeap.yearIndex(), 105);
    // The year index must lie in 0 to 149 and the slot in 1 to 13; anything else throws
    // std::out_of_range.
    EXPECT_THROW(DaysOfMonthes(150), std::out_of_range);
    EXPECT_THROW(DaysOfMonthes(-1), std::out_of_range);
    EXPECT_THROW(months.daysOf(14), std::out_of_range);
}

// Each year's months sit at the year's own index: the leap month its descriptor names, and
// month lengths that add up to the year's length.
TEST(LunarTables, everyYearsMonthsAreTheYearsOwn) {
    // Walking from the last year down asks for each year before this test has asked for any
    // earlier one.
    for (int i = lunarYearCount - 1; i >= 0; --i) {
        const DaysOfMonthes& months = daysOfMonthes(i);
        ASSERT_EQ(months.yearIndex(), i);
        EXPECT_EQ(months.leapMonth(), static_cast<int>(lunarYearInfo[i] & 0xF)) << 1900 + i;
        int total = 0;
        // Summing all 13 slots works for every year, because slot 13 is 0 when there is no leap
        // month.
        for (int slot = 1; slot <= 13; ++slot) {
            total += months.daysOf(slot);
        }
        EXPECT_EQ(total, daysOfYear().daysOf(i)) << 1900 + i;
    }
    EXPECT_THROW(daysOfMonthes(lunarYearCount), std::out_of_range);
    EXPECT_THROW(daysOfMonthes(-1), std::out_of_range);
}

// The reminders and the appointments' lunar rules convert on whatever thread asks: threads
// that jump between years far apart each get the answers of a lone conversion.
TEST(LunarTables, conversionsOnManyThreadsAgreeWithOneThread) {
    // Day offsets from lunar 1900-01-01; 54779 is the table's total, so n runs through the whole
    // range.
    const int range = 54779; // lunar 1900-01-01 .. 2049-12-end
    std::vector<CalendarDate> alone(range);
    // All reference answers are computed on this thread before any worker starts, so the workers
    // only read alone.
    for (int n = 0; n < range; ++n) {
        daysToLunar(n, alone[static_cast<std::size_t>(n)]);
    }
    constexpr int threadCount = 4;
    std::vector<int> mismatches(threadCount, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        // Each thread writes only its own mismatches slot and only reads alone, so no two threads
        // write the same element.
        threads.emplace_back([t, &alone, &mismatches] {
            const int days = static_cast<int>(alone.size());
            bool fromEnd = false;
            // Thread t takes every fourth k, starting from t, and alternates between k and its
            // mirror days-1-k. Thread 1 thus converts n = 1, then 54773, then 9, jumping between
            // years at both ends of the table.
            for (int k = t; k < days; k += threadCount, fromEnd = !fromEnd) {
                const int n = fromEnd ? days - 1 - k : k;
                CalendarDate lunar;
                daysToLunar(n, lunar);
                // Checks the conversion against the single-thread result, and also the round trip
                // back to the same day offset.
                if (!(lunar == alone[static_cast<std::size_t>(n)]) ||
                    lunarDaysFromBase(lunar) != n) {
                    ++mismatches[static_cast<std::size_t>(t)];
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Comparing the whole vector shows in a failure which thread went wrong and how often.
    EXPECT_EQ(mismatches, std::vector<int>(threadCount, 0));
}

// A zero units digit is written out, so 10, 20 and 30 each take two signs; this is the form the
// day-30 texts in the conversion table use.
TEST(NumberToChinese, writesTensWithTheirOwnSigns) {
    const std::pair<int, const char*> cases[] = {
        {0, "○"},    {1, "一"},    {9, "九"},    {10, "十○"}, {11, "十一"}, {19, "十九"},
        {20, "廿○"}, {21, "廿一"}, {29, "廿九"}, {30, "卅○"}, {39, "卅九"}};
    for (const auto& [n, text] : cases) {
        EXPECT_EQ(numberToChinese(n), text) << n;
    }
}

// --- The whole range ----------------------------------------------------------------------

// Every solar day of the range converts, follows the previous day in the lunar calendar,
// and converts back to the same day count.
TEST(LunarRange, everyDayFollowsThePreviousAndConvertsBack) {
    using namespace std::chrono;
    // Both ends are inclusive: lunar 1900-01-01 to lunar 2049-12-29.
    const sys_days first = sys_days{year{1900} / January / 31};
    const sys_days last = sys_days{year{2050} / January / 22};
    CalendarDate previous;
    int n = 0;
    // n advances with d, so it is the expected day offset of d from the base.
    for (sys_days d = first; d <= last; d += days{1}, ++n) {
        const year_month_day ymd{d};
        const CalendarDate solar =
            date(static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
                 static_cast<int>(static_cast<unsigned>(ymd.day())));
        ASSERT_EQ(solarDaysFromBase(solar), n);
        CalendarDate lunar;
        ASSERT_TRUE(solarToLunar(solar, lunar)) << n;
        ASSERT_EQ(lunarDaysFromBase(lunar), n);
        // A date's own conversion is zero days away.
        ASSERT_EQ(daysUntilLunar(solar, lunar), 0);
        if (n == 0) {
            // The first day is lunar 1900-01-01, a Wednesday, so its weekday is 3.
            ASSERT_EQ(lunar, (CalendarDate{1900, 1, 1, 0, 3, false}));
        } else if (lunar.day != 1) {
            ASSERT_EQ(lunar.year, previous.year) << n;
            ASSERT_EQ(lunar.month, previous.month) << n;
            ASSERT_EQ(lunar.isLeap, previous.isLeap) << n;
            ASSERT_EQ(lunar.day, previous.day + 1) << n;
        } else {
            // A new month starts only after day 29 or 30 of the previous month.
            ASSERT_TRUE(previous.day == 29 || previous.day == 30) << n;
            // A leap month follows the ordinary month of the same number in the same year.
            if (lunar.isLeap) {
                ASSERT_EQ(lunar.year, previous.year) << n;
                ASSERT_EQ(lunar.month, previous.month) << n;
                ASSERT_FALSE(previous.isLeap) << n;
            } else if (lunar.month == 1) {
                ASSERT_EQ(lunar.year, previous.year + 1) << n;
                ASSERT_EQ(previous.month, 12) << n;
            } else {
                ASSERT_EQ(lunar.year, previous.year) << n;
                ASSERT_EQ(lunar.month, previous.month + 1) << n;
            }
        }
        previous = lunar;
    }
    EXPECT_EQ(n, 54779);
    // The last day converts to lunar 2049-12-29; its weekday is copied from the result, so only
    // the date is checked.
    EXPECT_EQ(previous, (CalendarDate{2049, 12, 29, 0, previous.weekday, false}));
}

} // namespace
} // namespace kelvaro
