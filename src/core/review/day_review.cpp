// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/review/day_review.h"

#include "core/text/file_io.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace kelvaro {

ReviewCounts countRecordBytes(std::string_view bytes) {
    // The archive of many years is tens of megabytes: memchr jumps from line end to line
    // end instead of testing every byte.
    ReviewCounts counts;
    const auto count = [&counts](char first) {
        if (first == '#')
            ++counts.trivia;
        else if (first == '@')
            ++counts.jobs;
    };
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    while (at < end) {
        const char* lineFeed = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at)));
        const char* const segmentEnd = lineFeed ? lineFeed : end;
        // A segment between line feeds may hold lines ended by a CR alone.
        for (const char* line = at; line < segmentEnd;) {
            count(*line);
            const char* cr =
                static_cast<const char*>(std::memchr(line, '\r', size_t(segmentEnd - line)));
            if (!cr)
                break;
            line = cr + 1;
        }
        at = segmentEnd + 1;
    }
    return counts;
}

ReviewCounts countReviewRecords(const std::filesystem::path& path) {
    // In pieces: an archive of tens of megabytes need not be held, nor its pages faulted in.
    ReviewCounts total;
    const auto add = [&total](std::string_view lines) {
        const ReviewCounts counts = countRecordBytes(lines);
        total.trivia += counts.trivia;
        total.jobs += counts.jobs;
    };
    std::string pending;
    readFileChunks(path, 256 * 1024, [&](std::string_view chunk) {
        // Up to the last line end the lines are whole. A CR LF cut between two pieces
        // counts as an empty line more, which counts for nothing.
        const std::size_t lastEnd = chunk.find_last_of("\r\n");
        if (lastEnd == std::string_view::npos) {
            pending.append(chunk);
            return;
        }
        pending.append(chunk.substr(0, lastEnd + 1));
        add(pending);
        pending.assign(chunk.substr(lastEnd + 1));
    });
    add(pending);
    return total;
}

std::vector<ReviewSlice> reviewSlices(const ReviewCounts& counts) {
    const std::size_t all = counts.trivia + counts.jobs;
    if (all == 0)
        return {{"Nothing is done", 100.0, kNothingDoneColor}};
    const auto share = [all](std::size_t part) {
        return static_cast<double>(static_cast<long double>(part) * 100.0L /
                                   static_cast<long double>(all));
    };
    return {
        {"Finished " + std::to_string(counts.trivia) + " trivia events", share(counts.trivia),
         kTriviaSliceColor},
        {"Finished " + std::to_string(counts.jobs) + " jobs", share(counts.jobs), kJobSliceColor}};
}

std::vector<std::string> reviewComments(const ReviewCounts& counts) {
    const std::size_t all = counts.trivia + counts.jobs;
    std::vector<std::string> lines;
    if (all == 0) {
        lines = {"Nothing done.", "A day goofed off.", "---"};
    } else if (counts.jobs >= 8) {
        lines = {"Maybe your division of tasks is over-detailed. We suggest that each task in "
                 "Job Tree can be finished in the range from half an hour to one hour. ",
                 "Or your job is a heavy burden for you. You need to spend more time with your "
                 "family. Job cannot be everything in your life.",
                 "---"};
    } else if (counts.jobs >= 6) {
        lines = {"A busy day with high efficiency!", "Isnt it a meaningful day?", "---"};
    } else if (counts.jobs >= 2) {
        lines = {"A plain day."};
    } else {
        lines = {"A day in lack of achievement.", "---"};
    }

    // With nothing done the share of trivia is taken as 100 %.
    const std::size_t trivia = all == 0 ? 1 : counts.trivia;
    const std::size_t whole = all == 0 ? 1 : all;
    const auto above = [&](std::size_t percent) { return 100 * trivia > percent * whole; };
    if (above(90))
        lines.insert(lines.end(), {"You have spent most of your time on trivia.",
                                   "More time are needed in tasks.",
                                   "You should pay more attention to this situation. ", "---"});
    else if (above(70))
        lines.insert(lines.end(),
                     {"Being wrapped in trivia.", "You should put more effort into tasks.", "---"});
    else if (above(40))
        lines.insert(lines.end(), {"Time is properly divided.", "---"});
    else
        lines.insert(lines.end(), {"Most of your time is spent on tasks. ",
                                   "Maybe you need to do some trivia to relieve.", "---"});
    return lines;
}

std::string formatShare(double percent, std::string_view decimalSeparator) {
    // Hundredths as a whole number, so the digits never depend on the C locale.
    const long long hundredths = std::llround(percent * 100.0);
    const long long whole = hundredths / 100;
    const long long fraction = std::llabs(hundredths % 100);
    std::string text = (hundredths < 0 && whole == 0 ? "-" : "") + std::to_string(whole);
    if (fraction != 0) {
        text += decimalSeparator;
        text += static_cast<char>('0' + fraction / 10);
        if (fraction % 10 != 0)
            text += static_cast<char>('0' + fraction % 10);
    }
    return text;
}

std::vector<std::string> reviewSliceCaptions(const std::vector<ReviewSlice>& slices,
                                             std::string_view decimalSeparator) {
    double whole = 0;
    for (const ReviewSlice& slice : slices)
        whole += slice.value;
    std::vector<std::string> captions;
    captions.reserve(slices.size());
    for (const ReviewSlice& slice : slices) {
        const double share = whole > 0 ? slice.value / whole * 100 : 0;
        captions.push_back(slice.label + " " + formatShare(share, decimalSeparator) + " %");
    }
    return captions;
}

} // namespace kelvaro
