// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/schedule/rule_words.h"
#include "schedule_test_support.h"

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using testing::at;

// One row of the table-driven test: a rule's text and the start it is read against, paired with
// the exact sentence expected back. The start matters because a rule that names no weekday, month
// day or month takes it from the start. For example, a weekly rule starting on a Wednesday reads
// "Every week on Wednesday".
struct WordsCase {
    // Becomes the generated test's name through caseName. It must therefore be unique within each
    // instantiation and use only characters GoogleTest accepts in a name, such as letters, digits
    // and underscores.
    const char* name;
    // Written in the semicolon-separated PART=VALUE form, including RSCALE and SKIP for lunar
    // rules. The empty rule is covered by its own test below, because it yields an empty string
    // rather than the fallback sentence.
    const char* rule;
    // Built with at(). For most cases only the date counts: it decides the weekday, month day or
    // month that the rule leaves unstated, for example the 22nd in the three-monthly case.
    LocalDateTime start;
    // Compared byte for byte, so the ordinal suffixes (1st, 3rd, 11th, 31st), commas, "and" and
    // the parenthesised lunar names must all match exactly.
    const char* words;
};

// Carries no state of its own. It only lets the three instantiations below share the single TEST_P
// body.
class RuleInWords : public ::testing::TestWithParam<WordsCase> {};

// Passed as the last argument of each instantiation, so the case's name replaces GoogleTest's
// numeric index. A failure then reads, for example,
// SolarRules/RuleInWords.ReadsAsAPersonWouldSayIt/Daily.
std::string caseName(const ::testing::TestParamInfo<WordsCase>& info) {
    return info.param.name;
}

TEST_P(RuleInWords, ReadsAsAPersonWouldSayIt) {
    // The rule text is streamed into the failure message because the expected and actual sentences
    // alone may not show which input went wrong, especially for the many cases that share the
    // fallback sentence.
    EXPECT_EQ(describeRule(GetParam().rule, GetParam().start), GetParam().words) << GetParam().rule;
}

// 2026-12-23 is a Wednesday; 2026-12-24 is lunar 11-16.
INSTANTIATE_TEST_SUITE_P(
    SolarRules, RuleInWords,
    ::testing::Values(
        WordsCase{"Daily", "FREQ=DAILY", at(2026, 12, 23, 9), "Every day"},
        WordsCase{"EveryOtherDay", "FREQ=DAILY;INTERVAL=2", at(2026, 12, 23, 9), "Every 2 days"},
        WordsCase{"WeeklyTakesTheStartsWeekday", "FREQ=WEEKLY;COUNT=10", at(2026, 12, 23, 9),
                  "Every week on Wednesday, 10 times"},
        WordsCase{"TwoWeekdaysInWeekOrderUntilATimedEnd",
                  "FREQ=WEEKLY;BYDAY=TH,MO;UNTIL=20270331T235959", at(2026, 12, 21, 9),
                  "Every week on Monday and Thursday until 31 March 2027"},
        WordsCase{"ThreeWeekdaysEveryOtherWeekUntilADate",
                  "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE,FR;UNTIL=20270105", at(2026, 12, 21),
                  "Every 2 weeks on Monday, Wednesday and Friday until 5 January 2027"},
        WordsCase{"OnceIsNotOneTimes", "FREQ=DAILY;COUNT=1", at(2026, 12, 23), "Every day, once"},
        WordsCase{"MonthlyOnADay", "FREQ=MONTHLY;BYMONTHDAY=15", at(2026, 12, 15, 9),
                  "Every month on the 15th"},
        WordsCase{"MonthlyTakesTheStartsDay", "FREQ=MONTHLY;INTERVAL=3", at(2026, 12, 22, 9),
                  "Every 3 months on the 22nd"},
        WordsCase{"OrdinalsOfTheFirstDays", "FREQ=MONTHLY;BYMONTHDAY=3", at(2026, 12, 3),
                  "Every month on the 3rd"},
        WordsCase{"OrdinalsOfTheTeens", "FREQ=MONTHLY;BYMONTHDAY=11", at(2026, 12, 11),
                  "Every month on the 11th"},
        WordsCase{"OrdinalsOfTheThirties", "FREQ=MONTHLY;BYMONTHDAY=31", at(2026, 12, 31),
                  "Every month on the 31st"},
        WordsCase{"MonthlyOnTheSecondTuesday", "FREQ=MONTHLY;BYDAY=2TU", at(2026, 12, 8, 9),
                  "Every month on the second Tuesday"},
        WordsCase{"MonthlyOnTheLastFriday", "FREQ=MONTHLY;BYDAY=-1FR", at(2026, 12, 25, 9),
                  "Every month on the last Friday"},
        WordsCase{"MonthlyOnTheLastDay", "FREQ=MONTHLY;BYMONTHDAY=-1", at(2026, 12, 31),
                  "Every month on the last day"},
        WordsCase{"YearlyTakesTheStartsDate", "FREQ=YEARLY", at(2026, 12, 24),
                  "Every year on 24 December"},
        WordsCase{"YearlyOnTheSecondSundayOfAMonth", "FREQ=YEARLY;BYMONTH=5;BYDAY=2SU",
                  at(2027, 5, 9), "Every year on the second Sunday of May"},
        WordsCase{"YearlyOnTheLastDayOfAMonth", "FREQ=YEARLY;INTERVAL=4;BYMONTH=2;BYMONTHDAY=-1",
                  at(2028, 2, 29), "Every 4 years on the last day of February"}),
    caseName);

// Chinese-calendar rules are put in terms of lunar months and days, with the month and day names
// in parentheses. Every case here carries SKIP=BACKWARD. The same yearly rule without SKIP appears
// in the suite below and gets only the fallback sentence, so the SKIP part decides whether a lunar
// rule can be described at all. A 30th is read as the month's last day and offers both day names,
// since a short month has no 30th.
INSTANTIATE_TEST_SUITE_P(
    LunarRules, RuleInWords,
    ::testing::Values(
        WordsCase{"MidAutumn", "RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=8;BYMONTHDAY=15;SKIP=BACKWARD",
                  at(2026, 9, 25), "Every year on the 15th of the 8th lunar month (八月十五)"},
        WordsCase{"NewYearCountsTheFirstMonthAsZheng",
                  "RSCALE=CHINESE;FREQ=YEARLY;INTERVAL=2;BYMONTH=1;BYMONTHDAY=1;SKIP=BACKWARD",
                  at(2027, 2, 6), "Every 2 years on the 1st of the 1st lunar month (正月初一)"},
        WordsCase{"TheThirtiethIsTheLastDayOfAShortMonthToo",
                  "RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=12;BYMONTHDAY=30;SKIP=BACKWARD;COUNT=3",
                  at(2027, 2, 5),
                  "Every year on the last day of the 12th lunar month (腊月三十 or 廿九), 3 times"},
        WordsCase{"LeapMonthSaysWhereItFallsWithoutOne",
                  "RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=6L;BYMONTHDAY=1;SKIP=BACKWARD",
                  at(2025, 7, 25),
                  "Every year on the 1st of the 6th leap lunar month (闰六月初一; in a year "
                  "without that leap month, 六月初一)"},
        WordsCase{"LunarMonthly", "RSCALE=CHINESE;FREQ=MONTHLY;BYMONTHDAY=1;SKIP=BACKWARD",
                  at(2026, 12, 9), "Every month on the 1st of the lunar month (初一)"},
        WordsCase{"LunarMonthlyWithAnIntervalAndAnEnd",
                  "RSCALE=CHINESE;FREQ=MONTHLY;INTERVAL=2;BYMONTHDAY=16;SKIP=BACKWARD;"
                  "UNTIL=20271231",
                  at(2026, 12, 24),
                  "Every 2 months on the 16th of the lunar month (十六) until 31 December 2027"},
        WordsCase{"LunarMonthlyOnTheThirtieth",
                  "RSCALE=CHINESE;FREQ=MONTHLY;BYMONTHDAY=30;SKIP=BACKWARD", at(2020, 1, 24),
                  "Every month on the last day of the lunar month (三十 or 廿九)"}),
    caseName);

// What the dialog cannot show is said in one short sentence, never by the rule's text.
INSTANTIATE_TEST_SUITE_P(
    RulesBeyondWords, RuleInWords,
    ::testing::Values(WordsCase{"Hourly", "FREQ=HOURLY", at(2026, 12, 23),
                                "Repeats by a rule Kelvaro cannot describe"},
                      WordsCase{"LastWorkday", "FREQ=MONTHLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1",
                                at(2026, 12, 31), "Repeats by a rule Kelvaro cannot describe"},
                      WordsCase{"TwoMonthDays", "FREQ=MONTHLY;BYMONTHDAY=1,15", at(2026, 12, 1),
                                "Repeats by a rule Kelvaro cannot describe"},
                      WordsCase{"AnotherCalendar",
                                "RSCALE=HEBREW;FREQ=YEARLY;BYMONTH=1;BYMONTHDAY=1", at(2026, 9, 12),
                                "Repeats by a rule Kelvaro cannot describe"},
                      WordsCase{"LunarThatSkipsMissingDays",
                                "RSCALE=CHINESE;FREQ=YEARLY;BYMONTH=8;BYMONTHDAY=15",
                                at(2026, 9, 25), "Repeats by a rule Kelvaro cannot describe"},
                      WordsCase{"NotARule", "FREQ=SOMETIMES", at(2026, 12, 23),
                                "Repeats by a rule Kelvaro cannot describe"},
                      WordsCase{"NotARuleAtAll", "COUNT=x;BYDAY=MO", at(2026, 12, 23),
                                "Repeats by a rule Kelvaro cannot describe"}),
    caseName);

// Kept outside the parameterised suites because its expectation differs. No rule at all gives an
// empty description, while a rule that cannot be put into words gives the fallback sentence.
TEST(RuleWords, NoRuleHasNoWords) {
    EXPECT_EQ(describeRule("", at(2026, 12, 23)), "");
}

} // namespace
} // namespace kelvaro
