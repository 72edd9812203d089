// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/error.h"
#include "core/jobs/job_number.h"

#include <gtest/gtest.h>
#include <optional>

namespace kelvaro {
namespace {

// Every slider position is written with a point and comes back as the same position.
TEST(JobNumbers, EverySliderPositionIsWrittenWithAPointAndReadBack) {
    // The expected text for each position: a tenth of it written with a point, and whole values
    // without a fraction, so 10 is "1".
    const char* texts[] = {"0",   "0.1", "0.2", "0.3", "0.4", "0.5", "0.6",
                           "0.7", "0.8", "0.9", "1",   "1.1", "1.2", "1.3"};
    for (int position = sliderMinimum; position <= sliderMaximum; ++position) {
        SCOPED_TRACE(position);
        EXPECT_EQ(sliderText(position), texts[position]);
        // The round trip proves writing and reading agree on every position.
        EXPECT_EQ(sliderPosition(sliderText(position)), position);
    }
}

struct ParseCase {
    const char* text;
    std::optional<double> value;
};

class ParseJobNumber : public ::testing::TestWithParam<ParseCase> {};

// Surrounding blanks, a sign, an exponent and a comma for the point are read. Empty or blank text,
// trailing letters, mixed or repeated separators, inf, nan and a double sign all give no value.
TEST_P(ParseJobNumber, ReadsAPointOrACommaAndNothingElse) {
    const ParseCase& c = GetParam();
    EXPECT_EQ(parseJobNumber(c.text), c.value) << '"' << c.text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ParseJobNumber,
    ::testing::Values(ParseCase{"0.8", 0.8}, ParseCase{"0,8", 0.8}, ParseCase{"1,3", 1.3},
                      ParseCase{"1", 1.0}, ParseCase{" 1.1 ", 1.1}, ParseCase{"+0.5", 0.5},
                      ParseCase{"-0.5", -0.5}, ParseCase{"5", 5.0}, ParseCase{"1e1", 10.0},
                      ParseCase{"", std::nullopt}, ParseCase{"  ", std::nullopt},
                      ParseCase{"abc", std::nullopt}, ParseCase{"0.8abc", std::nullopt},
                      ParseCase{"1,2.5", std::nullopt}, ParseCase{"1,,2", std::nullopt},
                      ParseCase{"1.2.3", std::nullopt}, ParseCase{"inf", std::nullopt},
                      ParseCase{"nan", std::nullopt}, ParseCase{"+-1", std::nullopt}));

// rankValue falls back to 0.8 wherever parseJobNumber gives nothing, and reads commas like points.
TEST(JobNumbers, EmptyAndUnreadableValuesRankAsPointEight) {
    EXPECT_EQ(rankValue(""), 0.8);
    EXPECT_EQ(rankValue("abc"), 0.8);
    EXPECT_EQ(rankValue("0,8"), 0.8);
    EXPECT_EQ(rankValue("1,1"), 1.1);
}

struct SliderCase {
    const char* text;
    int position;
};

class SliderPosition : public ::testing::TestWithParam<SliderCase> {};

// Tenfold, fraction dropped, pulled into 0..13; an empty value shows as 8.
TEST_P(SliderPosition, TruncatesTheTenfoldAndClamps) {
    // For example "0.99" gives 9.9, cut to 9; "-0.05" gives -0.5, cut to 0; "5" gives 50, pulled
    // down to 13.
    EXPECT_EQ(sliderPosition(GetParam().text), GetParam().position) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Values, SliderPosition,
                         ::testing::Values(SliderCase{"", 8}, SliderCase{"0.85", 8},
                                           SliderCase{"0.99", 9}, SliderCase{"5", 13},
                                           SliderCase{"1.35", 13}, SliderCase{"-0.05", 0},
                                           SliderCase{"-3", 0}, SliderCase{"0,4", 4},
                                           SliderCase{"2e8", 13}));

// sliderPosition throws instead of falling back: unreadable text is named in the message, while
// "1e9" and "-1e9" give a range error where "2e8" only clamps to 13.
TEST(JobNumbers, SliderErrorsNameTheStoredText) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {{"abc", "'abc' is not a valid floating point value"},
                          {"0.8.1", "'0.8.1' is not a valid floating point value"},
                          {"1e9", "Range check error"},
                          {"-1e9", "Range check error"}};
    for (const Case& c : cases) {
        try {
            sliderPosition(c.text);
            ADD_FAILURE() << c.text << " was accepted";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

} // namespace
} // namespace kelvaro
