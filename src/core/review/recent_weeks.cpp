// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/review/recent_weeks.h"

#include "core/text/file_io.h"
#include "core/trivia/day_log.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace kelvaro {

namespace {

using namespace std::chrono;

sys_days dayOf(const LocalDateTime& moment) {
    return sys_days{moment.date()};
}

// Each line of the bytes (CR LF, LF or CR ending it), and an empty one more after each CR LF,
// which no caller counts. memchr jumps from line feed to line feed; a CR alone is looked for
// only inside the short stretch between two.
template <class Each> void forEachLine(std::string_view bytes, Each&& each) {
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    while (at < end) {
        const char* lineFeed = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at)));
        const char* const stretchEnd = lineFeed ? lineFeed : end;
        for (const char* line = at;;) {
            const char* cr =
                static_cast<const char*>(std::memchr(line, '\r', size_t(stretchEnd - line)));
            each(std::string_view(line, size_t((cr ? cr : stretchEnd) - line)));
            if (!cr)
                break;
            line = cr + 1;
        }
        at = stretchEnd + 1;
    }
}

// Counts each record of whole lines into its week; reachedOlder tells that a record lies
// before the first week (the lines before it, in date order, are older still). Lines are
// looked at in place, and a date like the line before's is not read again: an archive holds
// many records a day.
void countInto(std::vector<WeekCounts>& weeks, sys_days first, std::string_view bytes,
               bool& reachedOlder) {
    std::string_view lastDate;
    std::optional<std::int64_t> lastOffset;
    forEachLine(bytes, [&](std::string_view line) {
        if (line.empty() || (line.front() != '#' && line.front() != '@'))
            return;
        const std::string_view dateText = recordDateText(line);
        if (dateText != lastDate || dateText.empty()) {
            lastDate = dateText;
            const auto moment = parseRecordDateTime(dateText);
            lastOffset = moment ? std::optional<std::int64_t>((dayOf(*moment) - first).count())
                                : std::nullopt;
        }
        if (!lastOffset)
            return;
        if (*lastOffset < 0) {
            reachedOlder = true;
            return;
        }
        const auto week = static_cast<std::size_t>(*lastOffset / 7);
        if (week >= weeks.size())
            return; // dated ahead of this week: a clock set wrong
        ReviewCounts& counts = weeks[week].counts;
        ++(line.front() == '#' ? counts.trivia : counts.jobs);
    });
}

} // namespace

std::vector<WeekCounts> recentWeeks(const std::filesystem::path& archive,
                                    const std::filesystem::path& dayLog, const LocalDateTime& now,
                                    int weeks) {
    const sys_days today = dayOf(now);
    const sys_days monday = today - days{now.isoWeekday() - 1};
    const sys_days first = monday - days{7 * (weeks - 1)};
    std::vector<WeekCounts> result;
    for (int i = 0; i < weeks; ++i)
        result.push_back({year_month_day{first + days{7 * i}}, {}});

    // The tail grows until it reaches a record older than the first week, or the whole file.
    // Only the first byte of a line and its ASCII date are looked at, which every line-file
    // code page writes as ASCII, so nothing is decoded.
    std::vector<WeekCounts> counted;
    for (std::size_t tailBytes = 64 * 1024;; tailBytes *= 4) {
        const FileTail tail = readFileTail(archive, tailBytes);
        std::string_view lines = tail.bytes;
        if (!tail.wholeFile) // its first line may be cut at its start
            lines.remove_prefix(std::min(lines.size(), lines.find_first_of("\r\n")));
        counted = result;
        bool reachedOlder = false;
        countInto(counted, first, lines, reachedOlder);
        if (reachedOlder || tail.wholeFile)
            break;
    }
    bool ignored = false;
    countInto(counted, first, readFileBytes(dayLog), ignored);
    return counted;
}

} // namespace kelvaro
