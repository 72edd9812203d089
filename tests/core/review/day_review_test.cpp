// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/error.h"
#include "core/review/day_review.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

// Counts are trivia first, then jobs; each expected slice is a caption, a percentage of the whole
// and a colour value, and comments are the exact lines in order, separators included.
struct DayCase {
    const char* name;
    ReviewCounts counts;
    std::vector<ReviewSlice> slices;
    std::vector<std::string> comments;
};

// Both texts are compared whole, so the trailing space in the first belongs to the expected line.
const std::string kOverDetailed =
    "Maybe your division of tasks is over-detailed. We suggest that each task in Job Tree can "
    "be finished in the range from half an hour to one hour. ";
const std::string kHeavyBurden = "Or your job is a heavy burden for you. You need to spend more "
                                 "time with your family. Job cannot be everything in your life.";

class DayReview : public ::testing::TestWithParam<DayCase> {};

TEST_P(DayReview, SlicesAndCommentsFollowTheCounts) {
    EXPECT_EQ(reviewSlices(GetParam().counts), GetParam().slices);
    EXPECT_EQ(reviewComments(GetParam().counts), GetParam().comments);
}

// Across these cases the opening lines follow the job count (0 with no trivia: nothing done; 0 or
// 1: lack of achievement; 2 or 3: plain; 6 or 7: busy; 8: over-detailed), and the rest follow the
// trivia share: above 90 percent, and also no records at all, gets the strongest warning, above 70
// up to 90 is wrapped in trivia, 50 to 70 is properly divided, and 40 and 0 lean to tasks.
INSTANTIATE_TEST_SUITE_P(
    Days, DayReview,
    ::testing::Values(
        DayCase{"NothingDoneIsOneRedSliceAndAllTrivia",
                {0, 0},
                {{"Nothing is done", 100, 0x0000FF}},
                {"Nothing done.", "A day goofed off.", "---",
                 "You have spent most of your time on trivia.", "More time are needed in tasks.",
                 "You should pay more attention to this situation. ", "---"}},
        DayCase{"NineTriviaAndOneJobIsExactlyNinetyPercent",
                {9, 1},
                {{"Finished 9 trivia events", 90, 0xFF0000}, {"Finished 1 jobs", 10, 0x008000}},
                {"A day in lack of achievement.", "---", "Being wrapped in trivia.",
                 "You should put more effort into tasks.", "---"}},
        DayCase{"TwoTriviaAndThreeJobsIsExactlyFortyPercent",
                {2, 3},
                {{"Finished 2 trivia events", 40, 0xFF0000}, {"Finished 3 jobs", 60, 0x008000}},
                {"A plain day.", "Most of your time is spent on tasks. ",
                 "Maybe you need to do some trivia to relieve.", "---"}},
        DayCase{"ThreeAndThreeIsAPlainDayProperlyDivided",
                {3, 3},
                {{"Finished 3 trivia events", 50, 0xFF0000}, {"Finished 3 jobs", 50, 0x008000}},
                {"A plain day.", "Time is properly divided.", "---"}},
        DayCase{"EightJobsAloneKeepsAnEmptyTriviaSlice",
                {0, 8},
                {{"Finished 0 trivia events", 0, 0xFF0000}, {"Finished 8 jobs", 100, 0x008000}},
                {kOverDetailed, kHeavyBurden, "---", "Most of your time is spent on tasks. ",
                 "Maybe you need to do some trivia to relieve.", "---"}},
        DayCase{"SevenJobsIsBusyAndJustAboveSeventyIsWrapped",
                {17, 7},
                {{"Finished 17 trivia events", static_cast<double>(1700.0L / 24), 0xFF0000},
                 {"Finished 7 jobs", static_cast<double>(700.0L / 24), 0x008000}},
                {"A busy day with high efficiency!", "Isnt it a meaningful day?", "---",
                 "Being wrapped in trivia.", "You should put more effort into tasks.", "---"}},
        DayCase{"SevenOfTenIsNotAboveSeventy",
                {7, 3},
                {{"Finished 7 trivia events", 70, 0xFF0000}, {"Finished 3 jobs", 30, 0x008000}},
                {"A plain day.", "Time is properly divided.", "---"}},
        DayCase{"TriviaAloneIsAboveNinety",
                {4, 0},
                {{"Finished 4 trivia events", 100, 0xFF0000}, {"Finished 0 jobs", 0, 0x008000}},
                {"A day in lack of achievement.", "---",
                 "You have spent most of your time on trivia.", "More time are needed in tasks.",
                 "You should pay more attention to this situation. ", "---"}},
        DayCase{"SixJobsIsBusy",
                {6, 6},
                {{"Finished 6 trivia events", 50, 0xFF0000}, {"Finished 6 jobs", 50, 0x008000}},
                {"A busy day with high efficiency!", "Isnt it a meaningful day?", "---",
                 "Time is properly divided.", "---"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Exactly 90 percent stays with the milder wrapped-in-trivia line and one more trivia record moves
// to the strongest warning, so the share must not pick up rounding error at these sizes.
TEST(DayReviewShares, ExactRatiosAreExactAcrossLargeCounts) {
    // 90 % of a million-record archive must still land on the not-above-ninety side.
    EXPECT_EQ(reviewComments({900000, 100000})[3], "Being wrapped in trivia.");
    EXPECT_EQ(reviewComments({900001, 100000})[3], "You have spent most of your time on trivia.");
}

TEST(ReviewCounting, OnlyTheFirstCharacterOfALineCounts) {
    EXPECT_EQ(countRecordBytes(""), (ReviewCounts{0, 0}));
    // The lines are #a, @b, #c/@d, " x#", an empty one and a final @e without an ending: the @
    // inside #c/@d, the # after a blank and the empty line count for nothing, giving two of each.
    EXPECT_EQ(countRecordBytes("#a\r\n@b\r\n#c/@d\r\n x#\r\n\r\n@e"), (ReviewCounts{2, 2}));
    // CR alone and LF alone end lines as well; a blank line is no record.
    EXPECT_EQ(countRecordBytes("#a\r#b\n@c\n\n\r\r@"), (ReviewCounts{2, 2}));
    // A line must start with the mark itself; one after text or after a tab is not counted.
    EXPECT_EQ(countRecordBytes("text#\r\n\t@"), (ReviewCounts{0, 0}));
}

// A file far larger than the pieces it is read in counts as its bytes do, whichever line
// ending falls on the edge of a piece, and a line longer than a piece is one line.
TEST(ReviewCounting, AFileReadInPiecesCountsAsAWhole) {
    kelvaro::testing::TempFolder folder;
    const std::string endings[] = {"\r\n", "\r", "\n"};
    std::string bytes;
    // Generates at least 768 KiB; every third line is a job ending in CRLF and the others are
    // trivia ending in CR or LF, with bodies of 0 to 96 x's so the endings fall at shifting
    // offsets.
    for (int i = 0; bytes.size() < 3 * 256 * 1024; ++i) {
        bytes += (i % 3 == 0 ? "@" : "#") + std::string(static_cast<std::size_t>(i % 97), 'x');
        bytes += endings[static_cast<std::size_t>(i % 3)];
        if (i == 5000)
            bytes += "#" + std::string(300 * 1024, 'y') + "\r\n"; // longer than a piece
    }
    // A final record without a line ending must still count.
    bytes += "@last without an ending";
    const auto path = folder / "alldone.lst";
    kelvaro::testing::writeBytes(path, bytes);
    // The in-memory count of the same bytes is the reference for reading the file from disk.
    EXPECT_EQ(countReviewRecords(path), countRecordBytes(bytes));
    // Guards against both sides agreeing on empty counts.
    EXPECT_GT(countReviewRecords(path).trivia, 5000u);
    // A missing file raises Error instead of counting as empty.
    EXPECT_THROW(countReviewRecords(folder / "missing.lst"), Error);
}

struct ShareCase {
    double percent;
    const char* separator;
    const char* text;
};

class ShareText : public ::testing::TestWithParam<ShareCase> {};

// Shares are rounded to two decimals with the given separator and trailing zeros dropped, so
// 99.999 becomes 100, 0.004 becomes 0 and 200/3 with a comma becomes 66,67.
TEST_P(ShareText, HasAtMostTwoDecimalsAndNoTrailingZeros) {
    EXPECT_EQ(formatShare(GetParam().percent, GetParam().separator), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Shares, ShareText,
    ::testing::Values(ShareCase{100, ".", "100"}, ShareCase{0, ".", "0"}, ShareCase{50, ",", "50"},
                      ShareCase{100.0 / 3, ".", "33.33"}, ShareCase{200.0 / 3, ",", "66,67"},
                      ShareCase{12.5, ".", "12.5"}, ShareCase{99.999, ".", "100"},
                      ShareCase{0.004, ".", "0"}, ShareCase{0.05, ".", "0.05"}));

// The percentage in each caption is the slice's value over the sum of all values, so values 1 and
// 2 show 33,33 and 66,67, and a lone zero slice shows 0 %.
TEST(ReviewSliceCaptions, ShowEachSharesOfTheWhole) {
    using Captions = std::vector<std::string>;
    EXPECT_EQ(
        reviewSliceCaptions({{"Finished 1 trivia events", 1, 0}, {"Finished 2 jobs", 2, 0}}, ","),
        (Captions{"Finished 1 trivia events 33,33 %", "Finished 2 jobs 66,67 %"}));
    EXPECT_EQ(
        reviewSliceCaptions({{"Finished 3 trivia events", 3, 0}, {"Finished 0 jobs", 0, 0}}, "."),
        (Captions{"Finished 3 trivia events 100 %", "Finished 0 jobs 0 %"}));
    EXPECT_EQ(reviewSliceCaptions({{"Nothing is done", 0, 0}}, "."),
              Captions{"Nothing is done 0 %"});
}

} // namespace
} // namespace kelvaro
