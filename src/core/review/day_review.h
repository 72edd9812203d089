// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kelvaro {

// What a review counts in a day log file: "#" records are trivia, "@" records jobs; any
// other line (an empty one too) counts for neither.
struct ReviewCounts {
    std::size_t trivia = 0;
    std::size_t jobs = 0;

    bool operator==(const ReviewCounts&) const = default;
};

// The counts of the bytes of a day log. Only the first byte of each line is looked at, and
// every code page a line file may be in writes "#" and "@" as the same single bytes and
// never starts a line with a byte of a longer character, so the archive of many years is
// counted without decoding it.
ReviewCounts countRecordBytes(std::string_view bytes);
// The counts of a day log file; a missing one throws Error("Cannot open file ...").
ReviewCounts countReviewRecords(const std::filesystem::path& path);

struct ReviewSlice {
    std::string label;
    double value = 0;        // percent of the whole
    std::uint32_t color = 0; // 0x00BBGGRR

    bool operator==(const ReviewSlice&) const = default;
};

inline constexpr std::uint32_t kNothingDoneColor = 0x0000FF; // red
inline constexpr std::uint32_t kTriviaSliceColor = 0xFF0000; // blue
inline constexpr std::uint32_t kJobSliceColor = 0x008000;    // green

// The pie of a review, slices in the order they are drawn. Both slices are there when one
// count is 0, so the chart always says how many of each were finished.
std::vector<ReviewSlice> reviewSlices(const ReviewCounts& counts);

// The Today comments: a part by the number of jobs, then a part by the share of trivia.
// The share thresholds are compared as whole numbers (100 × trivia against 90, 70 or
// 40 × all), so a share of exactly 90 % or 40 % never falls on the wrong side by rounding.
std::vector<std::string> reviewComments(const ReviewCounts& counts);

// A share in percent as "##0.##": at most two decimals, no trailing zeros, the locale's
// decimal separator.
std::string formatShare(double percent, std::string_view decimalSeparator);

// What each slice's label shows: its text and its share of the whole, "Finished 1 jobs 33.33 %";
// a whole of 0 gives every slice 0 %.
std::vector<std::string> reviewSliceCaptions(const std::vector<ReviewSlice>& slices,
                                             std::string_view decimalSeparator);

} // namespace kelvaro
