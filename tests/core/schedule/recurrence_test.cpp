// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/error.h"
#include "core/calendar/lunar_calendar.h"
#include "core/schedule/occurrences.h"
#include "core/schedule/recurrence.h"
#include "core/schedule/schedule_time.h"
#include "schedule_test_support.h"

#include <chrono>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using testing::appointment;
using testing::at;
using testing::ScopedZone;
using Frequency = Recurrence::Frequency;
using Ending = Recurrence::Ending;
namespace chr = std::chrono;

// Builds a Recurrence that has defaults except for its frequency, then applies each setter in
// argument order through a comma fold, so a later setter can overwrite an earlier one.
Recurrence pattern(Frequency frequency, auto&&... setters) {
    Recurrence recurrence;
    recurrence.frequency = frequency;
    (setters(recurrence), ...);
    return recurrence;
}

// One pattern, whether it is all day, the exact rule text expected for it, and a start used to
// read the rule back.
struct RuleCase {
    const char* name;
    Recurrence recurrence;
    bool allDay;
    const char* rule;
    LocalDateTime start; // a start the rule gives, for reading the rule back
};

class PatternAsRule : public ::testing::TestWithParam<RuleCase> {};

// Checks both directions. toRule must produce the exact text, with its parts in a fixed order:
// RSCALE, FREQ, COUNT or UNTIL, INTERVAL, BYDAY, BYMONTHDAY, BYMONTH, then SKIP. Reading that text
// back with a start that fits the pattern must then give an equal Recurrence.
TEST_P(PatternAsRule, IsWrittenAsThisRuleAndReadBackUnchanged) {
    const RuleCase& c = GetParam();
    EXPECT_EQ(toRule(c.recurrence, c.allDay), c.rule);
    EXPECT_EQ(recurrenceFromRule(c.rule, c.start), c.recurrence);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, PatternAsRule,
    ::testing::Values(
        RuleCase{"EveryOtherDay", pattern(Frequency::Daily, [](auto& r) { r.interval = 2; }), false,
                 "FREQ=DAILY;INTERVAL=2", at(2024, 1, 1, 9)},
        RuleCase{"MondayWednesdayFriday",
                 pattern(Frequency::Weekly,
                         [](auto& r) {
                             // Weekdays run from 1 for Monday to 7 for Sunday, as this case's
                             // MO,WE,FR and the Sunday case's SU show.
                             r.weekdays = {1, 3, 5};
                         }),
                 false, "FREQ=WEEKLY;BYDAY=MO,WE,FR", at(2024, 1, 1, 9)},
        RuleCase{"SundayEveryThirdWeekTenTimes",
                 pattern(Frequency::Weekly,
                         [](auto& r) {
                             r.weekdays = {7};
                             r.interval = 3;
                             // COUNT is written only when the ending is AfterCount; with the
                             // default ending, count is left out of the rule.
                             r.ending = Ending::AfterCount;
                             r.count = 10;
                         }),
                 false, "FREQ=WEEKLY;COUNT=10;INTERVAL=3;BYDAY=SU", at(2024, 1, 7, 9)},
        RuleCase{"FifteenthOfTheMonth",
                 pattern(Frequency::Monthly, [](auto& r) { r.dayOfMonth = 15; }), false,
                 "FREQ=MONTHLY;BYMONTHDAY=15", at(2024, 1, 15, 9)},
        RuleCase{"LastDayOfTheMonth",
                 pattern(Frequency::Monthly, [](auto& r) { r.dayOfMonth = -1; }), true,
                 "FREQ=MONTHLY;BYMONTHDAY=-1", at(2024, 1, 31)},
        RuleCase{"SecondTuesday",
                 pattern(Frequency::Monthly,
                         [](auto& r) {
                             // weekOfMonth paired with weekday becomes an ordinal BYDAY, here 2TU,
                             // the second Tuesday.
                             r.weekOfMonth = 2;
                             r.weekday = 2;
                         }),
                 false, "FREQ=MONTHLY;BYDAY=2TU", at(2024, 1, 9, 18)},
        RuleCase{"LastFridayUntilADay",
                 pattern(Frequency::Monthly,
                         [](auto& r) {
                             // A weekOfMonth of -1 counts from the month's end, so it is written
                             // as -1FR, the last Friday.
                             r.weekOfMonth = -1;
                             r.weekday = 5;
                             r.ending = Ending::OnDate;
                             // For a timed series, the until date is written as the last second of
                             // that day, 20241231T235959. Compare the all-day case below, where
                             // the bare date is written.
                             r.until = chr::year{2024} / 12 / 31;
                         }),
                 false, "FREQ=MONTHLY;UNTIL=20241231T235959;BYDAY=-1FR", at(2024, 1, 26, 16)},
        RuleCase{"FourthThursdayOfNovember",
                 pattern(Frequency::Yearly,
                         [](auto& r) {
                             // The fourth Thursday of November 2024 is the 28th, which is the
                             // start this case reads the rule back from.
                             r.month = 11;
                             r.weekOfMonth = 4;
                             r.weekday = 4;
                         }),
                 true, "FREQ=YEARLY;BYDAY=4TH;BYMONTH=11", at(2024, 11, 28)},
        RuleCase{"AllDayYearlyUntilADate",
                 pattern(Frequency::Yearly,
                         [](auto& r) {
                             r.month = 3;
                             r.dayOfMonth = 15;
                             r.ending = Ending::OnDate;
                             r.until = chr::year{2030} / 3 / 15;
                         }),
                 true, "FREQ=YEARLY;UNTIL=20300315;BYMONTHDAY=15;BYMONTH=3", at(2024, 3, 15)},
        RuleCase{"MidAutumn",
                 pattern(Frequency::LunarYearly,
                         [](auto& r) {
                             // A lunar frequency adds RSCALE=CHINESE before FREQ and SKIP=BACKWARD
                             // at the end, while FREQ itself stays YEARLY or MONTHLY.
                             r.month = 8;
                             r.dayOfMonth = 15;
                         }),
                 true, "RSCALE=CHINESE;FREQ=YEARLY;BYMONTHDAY=15;BYMONTH=8;SKIP=BACKWARD",
                 at(2024, 9, 17)},
        RuleCase{"LeapSecondLunarMonth",
                 pattern(Frequency::LunarYearly,
                         [](auto& r) {
                             r.month = 2;
                             // A leap month is written with an L after the month number, so this
                             // month becomes 2L.
                             r.leapMonth = true;
                             r.dayOfMonth = 1;
                         }),
                 true, "RSCALE=CHINESE;FREQ=YEARLY;BYMONTHDAY=1;BYMONTH=2L;SKIP=BACKWARD",
                 at(2023, 3, 22)},
        RuleCase{"FirstOfEveryOtherLunarMonth",
                 pattern(Frequency::LunarMonthly,
                         [](auto& r) {
                             // LunarMonthly is written as FREQ=MONTHLY under RSCALE=CHINESE, with
                             // the interval placed in its usual position.
                             r.interval = 2;
                             r.dayOfMonth = 1;
                         }),
                 false, "RSCALE=CHINESE;FREQ=MONTHLY;INTERVAL=2;BYMONTHDAY=1;SKIP=BACKWARD",
                 at(2024, 2, 10, 8)}),
    [](const auto& info) { return std::string(info.param.name); });

// The yearly rule has no month or day, so both are taken from the start: 11 and 2.
TEST(RuleAsPattern, PartsLeftToTheStartAreTakenFromIt) {
    // 1997-11-02 is a Sunday.
    const auto yearly = recurrenceFromRule("FREQ=YEARLY", at(1997, 11, 2));
    ASSERT_TRUE(yearly);
    EXPECT_EQ(yearly->frequency, Frequency::Yearly);
    EXPECT_EQ(yearly->month, 11);
    EXPECT_EQ(yearly->dayOfMonth, 2);
    const auto weekly = recurrenceFromRule("FREQ=WEEKLY;COUNT=4", at(1997, 11, 2, 10));
    ASSERT_TRUE(weekly);
    // The weekly rule has no BYDAY, so its weekday comes from the start. A Sunday gives 7.
    EXPECT_EQ(weekly->weekdays, std::vector<unsigned>{7});
    EXPECT_EQ(weekly->ending, Ending::AfterCount);
    EXPECT_EQ(weekly->count, 4);
}

// A valid rule that the pattern cannot express gives nullopt rather than an error, so the caller
// can keep the raw text. The last rule has no SKIP=BACKWARD, and SKIP=BACKWARD is the only skip
// the lunar pattern writes.
TEST(RuleAsPattern, RulesBeyondTheDialogAreKeptAsTheyAre) {
    for (const char* rule :
         {"FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1", "FREQ=HOURLY",
          "FREQ=MONTHLY;BYMONTHDAY=1,15", "FREQ=WEEKLY;BYDAY=MO;WKST=SU", "FREQ=YEARLY;BYMONTH=1,7",
          // Skipping a missing lunar day instead of taking the one before.
          "RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=8;BYMONTHDAY=15"})
        EXPECT_EQ(recurrenceFromRule(rule, at(2024, 1, 1, 9)), std::nullopt) << rule;
}

// Empty text, an unknown frequency, a rule without FREQ and a COUNT that is not a number all throw
// Error instead of returning nullopt.
TEST(RuleAsPattern, TextThatIsNoRuleIsAnError) {
    for (const char* rule : {"", "FREQ=SOMETIMES", "BYDAY=MO", "FREQ=DAILY;COUNT=x"})
        EXPECT_THROW(recurrenceFromRule(rule, at(2024, 1, 1)), Error) << rule;
}

// Each pattern breaks one range and must be refused. The ranges are: interval at least 1; weekly
// needs at least one weekday from 1 to 7; month day no more than 31, or 30 for lunar patterns;
// week of month no more than 5; month no more than 12; a leap month only for lunar patterns; count
// at least 1; and a real until date, which 30 February is not.
TEST(PatternAsRule, ValuesOutOfRangeAreRefused) {
    const std::vector<Recurrence> wrong = {
        pattern(Frequency::Daily, [](auto& r) { r.interval = 0; }),
        pattern(Frequency::Weekly, [](auto& r) { r.weekdays = {}; }),
        pattern(Frequency::Weekly, [](auto& r) { r.weekdays = {8}; }),
        pattern(Frequency::Monthly, [](auto& r) { r.dayOfMonth = 32; }),
        pattern(Frequency::Monthly, [](auto& r) { r.weekOfMonth = 6; }),
        pattern(Frequency::Yearly, [](auto& r) { r.month = 13; }),
        pattern(Frequency::Yearly, [](auto& r) { r.leapMonth = true; }),
        pattern(Frequency::LunarMonthly, [](auto& r) { r.dayOfMonth = 31; }),
        pattern(Frequency::Daily,
                [](auto& r) {
                    r.ending = Ending::AfterCount;
                    r.count = 0;
                }),
        pattern(Frequency::Daily,
                [](auto& r) {
                    r.ending = Ending::OnDate;
                    r.until = chr::year{2024} / 2 / 30;
                }),
    };
    for (const Recurrence& recurrence : wrong)
        EXPECT_THROW(toRule(recurrence, false), Error);
}

// checkRule refuses a rule that can never occur, such as 30 February. Its twin on the 29th is
// accepted because leap years give it.
TEST(RuleCheck, ARuleThatNeverOccursIsAnError) {
    EXPECT_THROW(checkRule("FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=30", at(2024, 1, 1, 9), false), Error);
    EXPECT_NO_THROW(checkRule("FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=29", at(2024, 2, 29, 9), false));
}

// The expansion jumps ahead to the asked range instead of walking from the series' start;
// that jump must land exactly where the walk would have.
TEST(RuleExpansion, JumpingAheadGivesWhatWalkingFromTheStartGives) {
    struct Series {
        const char* rule;
        LocalDateTime start;
        bool allDay;
    };
    // The intervals of 3 days, 3 weeks, 5 months and 2 years do not divide the gaps evenly, so a
    // jump that miscounts would be off the rule's phase. The last-Friday and lunar rules vary in
    // length from month to month.
    const std::vector<Series> series = {
        {"FREQ=DAILY;INTERVAL=3", at(2020, 1, 1, 9), false},
        {"FREQ=WEEKLY;INTERVAL=3;BYDAY=TU,TH", at(2020, 1, 2, 9), false},
        {"FREQ=MONTHLY;INTERVAL=5;BYMONTHDAY=31", at(2020, 1, 31, 9), false},
        {"FREQ=MONTHLY;BYDAY=-1FR", at(2020, 1, 31, 18), false},
        {"FREQ=YEARLY;INTERVAL=2", at(2020, 3, 1), true},
        {"RSCALE=CHINESE;FREQ=MONTHLY;BYMONTHDAY=30;SKIP=BACKWARD", at(2020, 1, 24), true},
        {"RSCALE=CHINESE;FREQ=YEARLY;INTERVAL=2;BYMONTH=1;BYMONTHDAY=1;SKIP=BACKWARD",
         at(2020, 1, 25), true},
    };
    const LocalDateTime end = at(2031, 1, 1);
    for (const Series& s : series) {
        // The walk from the series' own start is the reference; every later expansion must be
        // exactly a suffix of it.
        const auto walked = expandRule(s.rule, s.start, s.allDay, s.start, end);
        // More than three occurrences are required so that the suffix comparisons cannot pass
        // trivially on a nearly empty series.
        ASSERT_GT(walked.size(), 3u) << s.rule;
        // Three entry points: a mid-year date, a time part way through a day, and one a month
        // before the end.
        for (const LocalDateTime from : {at(2023, 6, 15), at(2027, 2, 1, 12), at(2030, 12, 1)}) {
            std::vector<LocalDateTime> expected;
            // The range start is inclusive: an occurrence exactly at from is kept, and only those
            // strictly earlier are dropped.
            for (const LocalDateTime& start : walked)
                if (!(start < from))
                    expected.push_back(start);
            EXPECT_EQ(expandRule(s.rule, s.start, s.allDay, from, end), expected)
                << s.rule << " from " << scheduleTime::formatMinute(from);
        }
    }
}

// The start, a Monday, is the first occurrence although the rule gives only second Tuesdays. Rule
// dates follow it: 9 January and 13 February.
TEST(RuleExpansion, TheSeriesStartIsTheFirstOccurrenceEvenOffTheRule) {
    // 2024-01-01 is a Monday; the rule alone gives the second Tuesdays.
    EXPECT_EQ(expandRule("FREQ=MONTHLY;BYDAY=2TU", at(2024, 1, 1, 10), false, at(2024, 1, 1),
                         at(2024, 3, 1)),
              (std::vector{at(2024, 1, 1, 10), at(2024, 1, 9, 10), at(2024, 2, 13, 10)}));
}

// Every n days or weeks, and nothing else asked, is counted out without libical.
TEST(RuleExpansion, PlainDailyAndWeeklyRulesStepFromTheStart) {
    // Starting on 30 January and stepping 3 days gives 2, 5 and 8 February, four starts in all. A
    // range opening before the series' start still begins at the start.
    EXPECT_EQ(
        expandRule("FREQ=DAILY;INTERVAL=3;COUNT=4", at(2024, 1, 30, 9), false, at(2024, 1, 1),
                   at(2025, 1, 1)),
        (std::vector{at(2024, 1, 30, 9), at(2024, 2, 2, 9), at(2024, 2, 5, 9), at(2024, 2, 8, 9)}));
    // from is 30 seconds after 2 February 09:00, so that occurrence is dropped. The comparison
    // uses seconds, not just minutes.
    EXPECT_EQ(expandRule("FREQ=DAILY;INTERVAL=3;COUNT=4", at(2024, 1, 30, 9), false,
                         LocalDateTime{2024, 2, 2, 9, 0, 30}, at(2025, 1, 1)),
              (std::vector{at(2024, 2, 5, 9), at(2024, 2, 8, 9)}));
    // Fortnightly from 13 February gives 27 February and 12 March within the range. The 13th is
    // before from, and the UNTIL of 23:59:59 on 12 March still admits 18:00 that day.
    EXPECT_EQ(expandRule("FREQ=WEEKLY;INTERVAL=2;UNTIL=20240312T235959", at(2024, 2, 13, 18), false,
                         at(2024, 2, 14), at(2025, 1, 1)),
              (std::vector{at(2024, 2, 27, 18), at(2024, 3, 12, 18)}));
    // The all-day UNTIL date would allow 5 March, but the range's exclusive end at 5 March leaves
    // only 20 and 27 February.
    EXPECT_EQ(expandRule("FREQ=WEEKLY;UNTIL=20240305", at(2024, 2, 20), true, at(2024, 1, 1),
                         at(2024, 3, 5)),
              (std::vector{at(2024, 2, 20), at(2024, 2, 27)}));
    // A daily rule begun in 1970 is entered in 2026 without walking from the start. 1 March at
    // 07:00 is before from, so the 2nd and 3rd remain.
    EXPECT_EQ(
        expandRule("FREQ=DAILY", at(1970, 1, 1, 7), false, at(2026, 3, 1, 12), at(2026, 3, 3, 12)),
        (std::vector{at(2026, 3, 2, 7), at(2026, 3, 3, 7)}));
}

// Daily and weekly rules are counted out without libical; a filter that holds every month
// sends the same rule through libical, which must agree.
TEST(RuleExpansion, SteppedDailyAndWeeklyRulesGiveWhatLibicalGives) {
    struct Series {
        const char* rule;
        LocalDateTime start;
        bool allDay;
    };
    const std::vector<Series> series = {
        {"FREQ=DAILY;INTERVAL=4", at(2024, 1, 30, 9, 15), false},
        {"FREQ=DAILY;COUNT=40", at(2024, 2, 10), true},
        {"FREQ=WEEKLY", at(2024, 1, 31, 18), false},
        {"FREQ=WEEKLY;BYDAY=MO,WE,FR", at(2024, 1, 6, 8), false}, // a Saturday start
        {"FREQ=WEEKLY;INTERVAL=2;BYDAY=TU,SU;COUNT=15", at(2024, 1, 4, 7), false},
        {"FREQ=WEEKLY;INTERVAL=3;BYDAY=MO,SA;WKST=SU", at(2024, 1, 3), true},
        {"FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,TH;WKST=TH;COUNT=9", at(2024, 1, 2, 12), false},
        {"FREQ=WEEKLY;BYDAY=SU;UNTIL=20240331T235959", at(2024, 1, 7, 10), false},
    };
    // Listing every month filters nothing out of these rules but makes them more than a plain
    // daily or weekly rule, so the same series is expanded by libical for comparison.
    const std::string everyMonth = ";BYMONTH=1,2,3,4,5,6,7,8,9,10,11,12";
    for (const Series& s : series) {
        // This copy is identical in occurrences, but libical expands it.
        const std::string viaLibical = s.rule + everyMonth;
        for (const LocalDateTime from : {at(2023, 12, 1), at(2024, 2, 14), at(2024, 3, 3, 12)}) {
            // The range end of 1 June 2024 is the same for both expansions. Only from varies.
            const auto mine = expandRule(s.rule, s.start, s.allDay, from, at(2024, 6, 1));
            EXPECT_EQ(mine, expandRule(viaLibical, s.start, s.allDay, from, at(2024, 6, 1)))
                << s.rule << " from " << scheduleTime::formatMinute(from);
            // From December 2023, every series still has more than three occurrences, so agreement
            // is not reached on an empty list.
            if (from == at(2023, 12, 1))
                EXPECT_GT(mine.size(), 3u) << s.rule;
        }
    }
}

// Monthly and yearly rules on days of the month are counted out on the calendar; a filter
// that changes nothing sends the same rule through libical, which must agree.
TEST(RuleExpansion, MonthlyAndYearlyOnDaysOfTheMonthGiveWhatLibicalGives) {
    struct Series {
        const char* rule;
        LocalDateTime start;
        // A rule suffix that leaves the occurrences unchanged. Yearly rules use a BYHOUR equal to
        // the start's hour, because listing every month would add occurrences to a yearly rule.
        const char* filter;
    };
    const char* everyMonth = ";BYMONTH=1,2,3,4,5,6,7,8,9,10,11,12";
    // The cases include a 31st start skipping shorter months, a start off its BYMONTHDAY, a mix of
    // a last day and a day counted from the end, and a yearly 29 February that occurs only in leap
    // years.
    const std::vector<Series> series = {
        {"FREQ=MONTHLY", at(2023, 1, 31, 9), everyMonth},
        {"FREQ=MONTHLY;BYMONTHDAY=15", at(2023, 1, 20, 14, 30), everyMonth},
        {"FREQ=MONTHLY;INTERVAL=5;BYMONTHDAY=31,1,-1;COUNT=20", at(2023, 1, 3, 8), everyMonth},
        {"FREQ=MONTHLY;BYMONTHDAY=-3,29;UNTIL=20250101T000000", at(2023, 1, 2, 18), everyMonth},
        {"FREQ=YEARLY", at(2024, 2, 29, 9), ";BYHOUR=9"},
        {"FREQ=YEARLY;BYMONTH=6;BYMONTHDAY=1", at(2023, 1, 2, 8), ";BYHOUR=8"},
        {"FREQ=YEARLY;INTERVAL=2;BYMONTH=2,11;BYMONTHDAY=-1,30;COUNT=9", at(2023, 5, 1, 7),
         ";BYHOUR=7"},
    };
    for (const Series& s : series) {
        const std::string viaLibical = std::string(s.rule) + s.filter;
        for (const LocalDateTime from : {at(2022, 1, 1), at(2024, 3, 1), at(2027, 6, 15)}) {
            // The range runs to 2036 so that yearly and every-fifth-month series repeat several
            // times.
            const auto mine = expandRule(s.rule, s.start, false, from, at(2036, 1, 1));
            EXPECT_EQ(mine, expandRule(viaLibical, s.start, false, from, at(2036, 1, 1)))
                << s.rule << " from " << scheduleTime::formatMinute(from);
            if (from == at(2022, 1, 1))
                EXPECT_GE(mine.size(), 3u) << s.rule; // leap days: 2024, 2028, 2032
        }
    }
    // All day: the 31st of the months that have one.
    EXPECT_EQ(expandRule("FREQ=MONTHLY;BYMONTHDAY=31", at(2024, 1, 31), true, at(2024, 2, 1),
                         at(2024, 9, 1)),
              (std::vector{at(2024, 3, 31), at(2024, 5, 31), at(2024, 7, 31), at(2024, 8, 31)}));
}

// The last argument caps how many starts are returned: two, even though the range holds a year of
// days.
TEST(RuleExpansion, StopsAtTheLimit) {
    EXPECT_EQ(expandRule("FREQ=DAILY", at(2024, 1, 1, 9), false, at(2024, 1, 1), at(2025, 1, 1), 2),
              (std::vector{at(2024, 1, 1, 9), at(2024, 1, 2, 9)}));
}

// COUNT counts the whole series, and a start the rule does not give is its first
// occurrence: such a series has one occurrence from its start and one fewer from its rule.
struct CountCase {
    // A counted rule, its start, whether it is all day, and the exact occurrences expected, with
    // the start first.
    const char* name;
    const char* rule;
    LocalDateTime start;
    bool allDay;
    std::vector<LocalDateTime> occurrences;
};

class CountedSeries : public ::testing::TestWithParam<CountCase> {};

TEST_P(CountedSeries, GivesCountOccurrencesTheStartIncluded) {
    const CountCase& c = GetParam();
    // The range from 1990 to 2040 encloses every series, so all COUNT occurrences are returned.
    EXPECT_EQ(expandRule(c.rule, c.start, c.allDay, at(1990, 1, 1), at(2040, 1, 1)), c.occurrences);
    // Asked from after the start, the count is still taken from the start.
    const LocalDateTime later = scheduleTime::addMinutes(c.occurrences[0], 1);
    // From one minute after the first occurrence, the remaining count minus one are returned.
    // COUNT is still taken from the series start, not restarted from the range.
    EXPECT_EQ(expandRule(c.rule, c.start, c.allDay, later, at(2040, 1, 1)),
              std::vector(c.occurrences.begin() + 1, c.occurrences.end()));
    // No occurrence comes after the series' end.
    const auto end = lastRuleStart(c.rule, c.start, c.allDay);
    // A counted series always has an end, so lastRuleStart must return a value.
    ASSERT_TRUE(end);
    // The end found must not fall before the last occurrence.
    EXPECT_FALSE(*end < c.occurrences.back());
}

INSTANTIATE_TEST_SUITE_P(
    StartOnAndOffTheRule, CountedSeries,
    ::testing::Values(
        // Tuesday 6 January 2026 with a rule of Mondays.
        CountCase{"TuesdayStartOfAMondayRule",
                  "FREQ=WEEKLY;BYDAY=MO;COUNT=3",
                  at(2026, 1, 6, 10),
                  false,
                  {at(2026, 1, 6, 10), at(2026, 1, 12, 10), at(2026, 1, 19, 10)}},
        CountCase{"StartTheRuleGives",
                  "FREQ=WEEKLY;BYDAY=TU;COUNT=3",
                  at(2026, 1, 6, 10),
                  false,
                  {at(2026, 1, 6, 10), at(2026, 1, 13, 10), at(2026, 1, 20, 10)}},
        CountCase{"CountOfOneOffTheRule",
                  "FREQ=MONTHLY;BYDAY=2TU;COUNT=1",
                  at(2024, 1, 1, 10),
                  false,
                  {at(2024, 1, 1, 10)}},
        CountCase{"StartAtAnotherHour",
                  "FREQ=DAILY;BYHOUR=9;COUNT=2",
                  at(2026, 1, 6, 10),
                  false,
                  {at(2026, 1, 6, 10), at(2026, 1, 7, 9)}},
        CountCase{"AllDayOffTheRule",
                  "FREQ=MONTHLY;BYMONTHDAY=1;COUNT=2",
                  at(2026, 1, 15),
                  true,
                  {at(2026, 1, 15), at(2026, 2, 1)}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each rule would repeat more often than once a minute, or is secondly, and must be refused with
// that wording. The check on FREQ=SECONDLY;INTERVAL=60 shows the frequency alone is enough to
// refuse.
TEST(RuleCheck, ARuleRepeatingWithinAMinuteIsRefusedInWords) {
    for (const char* rule : {"FREQ=SECONDLY", "FREQ=SECONDLY;INTERVAL=60",
                             "FREQ=MINUTELY;BYSECOND=0,30", "FREQ=HOURLY;BYSECOND=0,15,30"}) {
        try {
            checkRule(rule, at(2026, 1, 5, 9), false);
            ADD_FAILURE() << rule << " was taken";
        } catch (const Error& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr("repeats more often than once a minute"))
                << rule;
        }
    }
    // One occurrence per minute is the limit and is accepted, including MINUTELY with a single
    // BYSECOND.
    for (const char* rule : {"FREQ=MINUTELY", "FREQ=MINUTELY;BYSECOND=0", "FREQ=HOURLY"})
        EXPECT_NO_THROW(checkRule(rule, at(2026, 1, 5, 9), false)) << rule;
}

// The count limit is inclusive: 100000 is accepted and 100001 refused.
TEST(RuleCheck, ACountBeyondAHundredThousandIsRefused) {
    EXPECT_NO_THROW(checkRule("FREQ=MINUTELY;COUNT=100000", at(2026, 1, 5, 9), false));
    EXPECT_THROW(checkRule("FREQ=MINUTELY;COUNT=100001", at(2026, 1, 5, 9), false), Error);
}

// Kept by an older version: the series shows as its start alone, and takes no time.
TEST(RuleExpansion, ARuleRepeatingWithinAMinuteGivesItsStartAlone) {
    // An already stored rule of this kind is not refused. It expands to its start alone, whatever
    // the range, and to nothing in a range after the start.
    EXPECT_EQ(expandRule("FREQ=SECONDLY", at(2026, 1, 5, 9), false, at(1970, 1, 1), at(2100, 1, 1)),
              std::vector{at(2026, 1, 5, 9)});
    EXPECT_EQ(expandRule("FREQ=MINUTELY;BYSECOND=0,30", at(2026, 1, 5, 9), false, at(2026, 1, 6),
                         at(2100, 1, 1)),
              std::vector<LocalDateTime>{});
    // The end of such a series is its start.
    EXPECT_EQ(lastRuleStart("FREQ=SECONDLY", at(2026, 1, 5, 9), false), at(2026, 1, 5, 9));
}

TEST(RuleExpansion, AStoredCountBeyondAHundredThousandEndsThere) {
    // Every minute from 09:00 on 5 January: the 100,000th is 99,999 minutes (69 days, 10
    // hours and 39 minutes) on, at 19:39 on 15 March.
    const auto last = expandRule("FREQ=MINUTELY;COUNT=5000000", at(2026, 1, 5, 9), false,
                                 at(2026, 3, 15), at(2027, 1, 1));
    ASSERT_FALSE(last.empty());
    // The range starts at midnight on 15 March, so the first returned start is 00:00 that day.
    EXPECT_EQ(last.front(), at(2026, 3, 15));
    EXPECT_EQ(last.back(), at(2026, 3, 15, 19, 39));
    // The starts run from 00:00 through 19:39, which is 19 × 60 + 40 = 1180 minutes counted
    // inclusively.
    EXPECT_EQ(last.size(), 19u * 60 + 40);
}

// The series began in 2020, so the week in 2026 has to be reached by jumping ahead. Starting at
// 00:30 keeps every occurrence on a whole minute.
TEST(RuleExpansion, AWeekOfAnEveryMinuteSeriesIsEveryMinuteOfIt) {
    const std::vector<Appointment> all{appointment("often", "Often", at(2020, 1, 1, 0, 30),
                                                   at(2020, 1, 1, 0, 31), "FREQ=MINUTELY")};
    const auto week = occurrencesBetween(all, at(2026, 3, 2), at(2026, 3, 9));
    // Every minute of seven days: 7 × 24 × 60 = 10080 occurrences.
    ASSERT_EQ(week.size(), 7u * 24 * 60);
    EXPECT_EQ(week.front().fields.start, at(2026, 3, 2));
    EXPECT_EQ(week.back().fields.start, at(2026, 3, 8, 23, 59));
}

// Hourly and minutely series are entered part way by stepping their start on; what they
// then give must be what walking from the start gives.
TEST(RuleExpansion, HourlyAndMinutelyEnteredPartWayGiveWhatTheWalkGives) {
    // The intervals of 7 and 90 minutes and of 5 and 3 hours do not divide a day evenly. UNTIL and
    // BYDAY add an end and a filter on top of the stepping.
    const std::vector<const char*> rules = {
        "FREQ=MINUTELY;INTERVAL=7",
        "FREQ=MINUTELY;INTERVAL=90;UNTIL=20260225T120000",
        "FREQ=HOURLY;INTERVAL=5",
        "FREQ=HOURLY;INTERVAL=3;BYDAY=MO,TU;UNTIL=20260301T000000",
    };
    // A start at 10:17 keeps the phase off whole hours, so a jump that rounds would show up.
    const LocalDateTime start = at(2026, 1, 5, 10, 17);
    const LocalDateTime end = at(2026, 3, 10);
    for (const char* rule : rules) {
        const auto walked = expandRule(rule, start, false, start, end);
        ASSERT_GT(walked.size(), 3u) << rule;
        for (const LocalDateTime from :
             {at(2026, 1, 20), at(2026, 2, 7, 23, 59), at(2026, 2, 28, 12)}) {
            std::vector<LocalDateTime> expected;
            // Expected is the walk with every moment before from removed.
            for (const LocalDateTime& moment : walked)
                if (!(moment < from))
                    expected.push_back(moment);
            EXPECT_EQ(expandRule(rule, start, false, from, end), expected)
                << rule << " from " << scheduleTime::formatMinute(from);
        }
    }
}

// A timed UNTIL gives its minute, 23:59; an all-day UNTIL gives its date; a series with neither
// UNTIL nor COUNT has no end.
TEST(RuleEnd, IsTheUntilOrNothingForASeriesWithoutEnd) {
    EXPECT_EQ(lastRuleStart("FREQ=DAILY;UNTIL=20200301T235959", at(2020, 1, 1, 9), false),
              at(2020, 3, 1, 23, 59));
    EXPECT_EQ(lastRuleStart("FREQ=YEARLY;UNTIL=20200301", at(2020, 1, 1), true), at(2020, 3, 1));
    EXPECT_EQ(lastRuleStart("FREQ=DAILY", at(2020, 1, 1, 9), false), std::nullopt);
}

// A counted daily or weekly series' end is found without walking it; no occurrence may
// come after it, however sparse the rule's days.
TEST(RuleEnd, OfACountedSeriesComesAfterNoOccurrence) {
    // The rules are sparse relative to their interval. Every third day restricted to Mondays lands
    // every 21 days. Every seventh day from a Tuesday never reaches a Friday. Five-Friday months
    // and 29 February are rare.
    const LocalDateTime start = at(2024, 1, 2, 9); // a Tuesday
    for (const char* rule :
         {"FREQ=DAILY;COUNT=10", "FREQ=DAILY;INTERVAL=3;BYDAY=MO;COUNT=5",
          "FREQ=DAILY;INTERVAL=7;BYDAY=TU,FR;COUNT=6", "FREQ=WEEKLY;INTERVAL=2;BYDAY=SU;COUNT=4",
          "FREQ=WEEKLY;INTERVAL=5;COUNT=3", "FREQ=MONTHLY;BYDAY=5FR;COUNT=4",
          "FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=29;COUNT=3"}) {
        // The series is walked to 2060, long enough to include every counted occurrence.
        const auto all = expandRule(rule, start, false, start, at(2060, 1, 1));
        ASSERT_FALSE(all.empty()) << rule;
        const auto end = lastRuleStart(rule, start, false);
        ASSERT_TRUE(end) << rule;
        EXPECT_FALSE(*end < all.back()) << rule;
        // Not so far off that an ended series is still expanded for years.
        EXPECT_LT(scheduleTime::wallMinutes(*end) - scheduleTime::wallMinutes(all.back()),
                  std::int64_t(366) * 24 * 60)
            << rule;
    }
}

// The solar date of a lunar one by the program's own lunar calendar, which knows nothing of
// libical or ICU.
LocalDateTime solarOfLunar(int year, int month, int day, bool leap = false) {
    CalendarDate lunar;
    lunar.year = year;
    lunar.month = month;
    lunar.day = day;
    lunar.isLeap = leap;
    // lunarDaysFromBase counts days from 31 January 1900. Adding that count to this date gives the
    // solar day, at midnight.
    const chr::sys_days base{chr::year{1900} / 1 / 31};
    const chr::year_month_day solar{base + chr::days{lunarDaysFromBase(lunar)}};
    // year_month_day keeps its parts as chrono types, which are converted to int here for at.
    return at(static_cast<int>(solar.year()), static_cast<int>(unsigned(solar.month())),
              static_cast<int>(unsigned(solar.day())));
}

TEST(LunarRecurrence, MidAutumnFallsWhereOurLunarCalendarPutsIt) {
    Recurrence midAutumn;
    midAutumn.frequency = Frequency::LunarYearly;
    midAutumn.month = 8;
    midAutumn.dayOfMonth = 15;
    const Appointment series = appointment("moon", "Mid-Autumn", at(2024, 9, 17), at(2024, 9, 18),
                                           toRule(midAutumn, true));
    std::vector<Appointment> all{series};
    // The series is made all day on the copy held in the list that is expanded.
    all[0].allDay = true;
    // Mid-Autumn falls once in each lunar year from 2025 to 2029, giving five occurrences.
    const auto occurrences = occurrencesBetween(all, at(2025, 1, 1), at(2030, 1, 1));
    ASSERT_EQ(occurrences.size(), 5u);
    for (std::size_t i = 0; i < occurrences.size(); ++i) {
        const int lunarYear = 2025 + static_cast<int>(i);
        // Each date is checked two ways: forward through lunarDaysFromBase and back through
        // solarToLunar, which must give the 15th of the ordinary eighth month.
        EXPECT_EQ(occurrences[i].fields.start, solarOfLunar(lunarYear, 8, 15)) << lunarYear;
        CalendarDate solar;
        solar.year = occurrences[i].fields.start.year;
        solar.month = occurrences[i].fields.start.month;
        solar.day = occurrences[i].fields.start.day;
        CalendarDate lunar;
        ASSERT_TRUE(solarToLunar(solar, lunar));
        EXPECT_EQ(lunar.month, 8);
        EXPECT_EQ(lunar.day, 15);
        EXPECT_FALSE(lunar.isLeap);
    }
}

// ICU's astronomical calendar, which libical would use, is a day off the published tables
// for some new moons (New Year 2027 and 2030 among them); the program has one lunar calendar.
TEST(LunarRecurrence, EveryNewYearOfTheTablesIsWhereOurLunarCalendarPutsIt) {
    const auto newYears =
        expandRule("RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=1;BYMONTHDAY=1;SKIP=BACKWARD",
                   solarOfLunar(1901, 1, 1), true, at(1901, 1, 1), at(2051, 1, 1));
    // 149 is one New Year for each lunar year from 1901 through 2049.
    ASSERT_EQ(newYears.size(), 149u);
    for (int year = 1901; year <= 2049; ++year)
        EXPECT_EQ(newYears[static_cast<std::size_t>(year - 1901)], solarOfLunar(year, 1, 1));
    // Two years are fixed to explicit dates, so they hold even if solarOfLunar and the expansion
    // drifted together.
    EXPECT_EQ(newYears[2027 - 1901], at(2027, 2, 6));
    EXPECT_EQ(newYears[2030 - 1901], at(2030, 2, 3));
}

// COUNT=3 from the 15th of the second month reaches the 15th of the leap second month before the
// third month's 15th.
TEST(LunarRecurrence, MonthlyCountsTheLeapMonthAsAMonth) {
    // Lunar 2023: the second month, then its leap month, then the third.
    EXPECT_EQ(expandRule("RSCALE=CHINESE;FREQ=MONTHLY;BYMONTHDAY=15;SKIP=BACKWARD;COUNT=3",
                         solarOfLunar(2023, 2, 15), true, at(2023, 1, 1), at(2024, 1, 1)),
              (std::vector{solarOfLunar(2023, 2, 15), solarOfLunar(2023, 2, 15, true),
                           solarOfLunar(2023, 3, 15)}));
}

// 2023's leap second month gives the first occurrence. In 2024, which has no leap second month,
// the ordinary second month takes its place.
TEST(LunarRecurrence, MissingLeapMonthAndThirtiethFallBackToTheDayBefore) {
    // Lunar 2023 has a leap second month; 2024 has none, so the ordinary one stands in.
    EXPECT_EQ(expandRule("RSCALE=CHINESE;FREQ=YEARLY;BYMONTHDAY=1;BYMONTH=2L;SKIP=BACKWARD",
                         solarOfLunar(2023, 2, 1, true), true, at(2023, 1, 1), at(2025, 1, 1)),
              (std::vector{solarOfLunar(2023, 2, 1, true), solarOfLunar(2024, 2, 1)}));
    // New Year's Eve is the 30th of the 12th month in long years and the 29th in short ones.
    std::vector<LocalDateTime> eves;
    // Each eve is probed by asking for the 30th of the twelfth month. lunarDaysFromBase throws
    // Error when that day does not exist, and the 29th is used instead.
    for (int year = 2019; year <= 2025; ++year) {
        CalendarDate probe;
        probe.year = year;
        probe.month = 12;
        probe.day = 30;
        int day = 30;
        try {
            lunarDaysFromBase(probe);
        } catch (const Error&) {
            day = 29;
        }
        eves.push_back(solarOfLunar(year, 12, day));
    }
    // One eve per year from 2019 to 2025, each falling back to the 29th where the month is short.
    EXPECT_EQ(expandRule("RSCALE=CHINESE;FREQ=YEARLY;BYMONTHDAY=30;BYMONTH=12;SKIP=BACKWARD",
                         eves.front(), true, at(2019, 1, 1), at(2026, 6, 1)),
              eves);
}

// COUNT=3 counts the off-rule start on the 14th as the first occurrence, leaving two 15ths.
TEST(LunarRecurrence, ACountedSeriesCountsAStartOffTheRule) {
    // From the 14th of the second lunar month of 2023, on the 15ths: the start, the second
    // month's 15th, then its leap month's.
    const LocalDateTime start = solarOfLunar(2023, 2, 14);
    const char* rule = "RSCALE=CHINESE;FREQ=MONTHLY;BYMONTHDAY=15;SKIP=BACKWARD;COUNT=3";
    EXPECT_EQ(expandRule(rule, start, true, at(2023, 1, 1), at(2025, 1, 1)),
              (std::vector{start, solarOfLunar(2023, 2, 15), solarOfLunar(2023, 2, 15, true)}));
    // Asking from a day after the start still counts from the start, so only the two 15ths remain.
    EXPECT_EQ(expandRule(rule, start, true, scheduleTime::addDays(start, 1), at(2025, 1, 1)),
              (std::vector{solarOfLunar(2023, 2, 15), solarOfLunar(2023, 2, 15, true)}));
    EXPECT_EQ(lastRuleStart(rule, start, true), solarOfLunar(2023, 2, 15, true)); // walked
}

TEST(DaylightSaving, ADailyNineOClockStaysAtNineAcrossBothChanges) {
    // ScopedZone sets the local zone for this test only. Berlin changed its clocks in 2024 on 31
    // March and 27 October.
    ScopedZone berlin("Europe/Berlin");
    std::vector<Appointment> all{
        appointment("daily", "Stand-up", at(2024, 3, 25, 9), at(2024, 3, 25, 9, 15), "FREQ=DAILY")};
    // Each three-day range holds one clock change between its first and second days.
    for (const auto& [from, to] : {std::pair{at(2024, 3, 30), at(2024, 4, 2)},
                                   std::pair{at(2024, 10, 26), at(2024, 10, 29)}}) {
        const auto occurrences = occurrencesBetween(all, from, to);
        ASSERT_EQ(occurrences.size(), 3u);
        for (const Occurrence& occurrence : occurrences) {
            // Occurrences keep their wall-clock time, 09:00 to 09:15, on both sides of the change.
            EXPECT_EQ(occurrence.fields.start.hour, 9);
            EXPECT_EQ(occurrence.fields.start.minute, 0);
            EXPECT_EQ(occurrence.fields.end.minute, 15);
        }
        // The clock change lies between the first two: 23 or 25 real hours apart.
        const auto real = scheduleTime::utcFromLocal(occurrences[1].fields.start) -
                          scheduleTime::utcFromLocal(occurrences[0].fields.start);
        // Between 30 and 31 March, an hour is lost, so the two starts are 23 real hours apart.
        // Between 26 and 27 October, an hour is gained, so they are 25 hours apart.
        EXPECT_EQ(real, from.month == 3 ? 23 * 3600 : 25 * 3600);
    }
}

} // namespace
} // namespace kelvaro
