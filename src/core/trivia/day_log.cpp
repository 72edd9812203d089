// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/trivia/day_log.h"

#include "core/base/error.h"
#include "core/text/commit_journal.h"
#include "core/text/file_io.h"
#include "core/text/line_file.h"

#include <charconv>
#include <chrono>

namespace kelvaro {

namespace fs = std::filesystem;

namespace {

void appendNumber(std::string& out, int value, int width) {
    char buffer[16];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)error;
    for (auto digits = end - buffer; digits < width; ++digits)
        out += '0';
    out.append(buffer, end);
}

// Reads 1 to maxDigits decimal digits at the front of text.
std::optional<int> takeNumber(std::string_view& text, int maxDigits) {
    std::size_t digits = 0;
    while (digits < text.size() && digits < static_cast<std::size_t>(maxDigits) &&
           text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    if (digits == 0)
        return std::nullopt;
    int value = 0;
    std::from_chars(text.data(), text.data() + digits, value);
    text.remove_prefix(digits);
    return value;
}

bool take(std::string_view& text, char c) {
    if (text.empty() || text.front() != c)
        return false;
    text.remove_prefix(1);
    return true;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool sameDate(const LocalDateTime& a, const LocalDateTime& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

// Lines of the archive's end, as bytes without their endings, in file order; empty when the
// archive does not end with a line ending (no block of ours can end there).
std::vector<std::string_view> wholeLinesAtEnd(const FileTail& tail) {
    std::string_view bytes = tail.bytes;
    std::vector<std::string_view> lines;
    if (bytes.empty() || (bytes.back() != '\n' && bytes.back() != '\r'))
        return lines;
    if (!tail.wholeFile) {
        // The first bytes may be the rest of a line that began before the tail.
        const auto end = bytes.find_first_of("\r\n");
        bytes.remove_prefix(end + 1);
        if (!bytes.empty() && bytes.front() == '\n' && tail.bytes[end] == '\r')
            bytes.remove_prefix(1);
    }
    std::size_t start = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' || bytes[i] == '\n') {
            lines.push_back(bytes.substr(start, i - start));
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    return lines;
}

// Marks the records of lines that an earlier, interrupted run already appended: they form
// the archive's last lines, in the order in which they stand in the current file. The
// longest such run of archive lines is matched against the current file from the back.
std::vector<bool> findAlreadyArchived(const std::vector<std::string>& lines,
                                      const std::vector<std::string_view>& archiveEnd,
                                      const CodePage& codePage) {
    std::vector<bool> archived(lines.size(), false);
    std::size_t next = lines.size(); // lines before this index are still free to match
    for (auto it = archiveEnd.rbegin(); it != archiveEnd.rend() && next > 0; ++it) {
        std::string text;
        try {
            text = codePage.decode(*it);
        } catch (const Error&) {
            break; // no record of ours
        }
        std::size_t i = next;
        while (i > 0 && lines[i - 1] != text)
            --i;
        if (i == 0)
            break;
        archived[i - 1] = true;
        next = i - 1;
    }
    return archived;
}

} // namespace

std::string formatRecordDate(const LocalDateTime& moment) {
    std::string text;
    appendNumber(text, moment.year, 4);
    text += '-';
    appendNumber(text, moment.month, 2);
    text += '-';
    appendNumber(text, moment.day, 2);
    return text;
}

std::string formatRecordTime(const LocalDateTime& moment) {
    std::string text;
    appendNumber(text, moment.hour, 2);
    text += ':';
    appendNumber(text, moment.minute, 2);
    text += ':';
    appendNumber(text, moment.second, 2);
    return text;
}

std::string formatDayRecord(char marker, const LocalDateTime& moment, std::string_view text) {
    std::string line;
    line.reserve(text.size() + 22);
    line += marker;
    line += formatRecordDate(moment);
    line += '/';
    line += formatRecordTime(moment);
    line += '/';
    for (const char c : text)
        line += (c == '\r' || c == '\n') ? ' ' : c;
    return line;
}

std::optional<LocalDateTime> parseRecordDateTime(std::string_view text) {
    LocalDateTime moment;
    const auto year = takeNumber(text, 4);
    if (!year || !take(text, '-'))
        return std::nullopt;
    const auto month = takeNumber(text, 2);
    if (!month || !take(text, '-'))
        return std::nullopt;
    const auto day = takeNumber(text, 2);
    if (!day)
        return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year{*year},
                                           std::chrono::month{static_cast<unsigned>(*month)},
                                           std::chrono::day{static_cast<unsigned>(*day)}};
    if (*year < 1 || !date.ok())
        return std::nullopt;
    moment.year = *year;
    moment.month = *month;
    moment.day = *day;

    if (text.empty())
        return moment;
    if (!isBlank(text.front()))
        return std::nullopt;
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    const auto hour = takeNumber(text, 2);
    if (!hour || !take(text, ':'))
        return std::nullopt;
    const auto minute = takeNumber(text, 2);
    if (!minute)
        return std::nullopt;
    int second = 0;
    if (take(text, ':')) {
        const auto value = takeNumber(text, 2);
        if (!value)
            return std::nullopt;
        second = *value;
    }
    if (!text.empty() || *hour > 23 || *minute > 59 || second > 59)
        return std::nullopt;
    moment.hour = *hour;
    moment.minute = *minute;
    moment.second = second;
    return moment;
}

std::string_view recordDateText(std::string_view line) {
    const auto slash = line.find('/');
    if (slash == std::string_view::npos || slash < 1)
        return {};
    return line.substr(1, slash - 1);
}

LocalDateTime recordDate(std::string_view line) {
    const std::string_view text = recordDateText(line);
    const auto moment = parseRecordDateTime(text);
    if (!moment && text.empty()) {
        // A record cut short (inside its date, say) has no date text to name: the line is
        // named instead, so the user can find it.
        std::size_t shown = std::min<std::size_t>(line.size(), 60);
        while (shown < line.size() && shown > 0 &&
               (static_cast<unsigned char>(line[shown]) & 0xC0) == 0x80)
            --shown; // never inside a UTF-8 character
        throw Error("'" + std::string(line.substr(0, shown)) + (shown < line.size() ? "..." : "") +
                    "' is not a record of a date and time");
    }
    if (!moment)
        throw Error("'" + std::string(text) + "' is not a valid date and time");
    return *moment;
}

std::optional<DayRecord> parseDayRecord(std::string_view line) {
    const auto first = line.find('/');
    if (line.empty() || first == std::string_view::npos)
        return std::nullopt;
    const auto second = line.find('/', first + 1);
    if (second == std::string_view::npos)
        return std::nullopt;
    auto date = parseRecordDateTime(line.substr(1, first - 1));
    if (!date)
        return std::nullopt;
    std::string_view time = line.substr(first + 1, second - first - 1);
    const auto hour = takeNumber(time, 2);
    if (!hour || !take(time, ':'))
        return std::nullopt;
    const auto minute = takeNumber(time, 2);
    if (!minute || !take(time, ':'))
        return std::nullopt;
    const auto secondValue = takeNumber(time, 2);
    if (!secondValue || !time.empty() || *hour > 23 || *minute > 59 || *secondValue > 59)
        return std::nullopt;
    date->hour = *hour;
    date->minute = *minute;
    date->second = *secondValue;
    return DayRecord{line.front(), *date, std::string(line.substr(second + 1))};
}

void appendDayRecords(const fs::path& current, const std::vector<std::string>& records,
                      const CodePage& codePage) {
    appendLines(current, records, codePage);
}

CloseDayResult closeDay(const fs::path& current, const fs::path& archive, const LocalDateTime& now,
                        const CodePage& codePage, const std::function<void()>& movedOut) {
    // A run killed inside its append left a journal: it is finished first, so the records
    // it had begun to move are in the archive once, and only then is the current file read.
    resumeCommit(current);
    const std::string bytes = readFileBytes(current);
    const std::vector<std::string> lines = decodeLines(current, bytes, codePage);

    std::error_code error;
    if (!fs::exists(archive, error))
        throw fileNotFound(archive);

    // Every date is read before anything moves, so an unreadable record stops the run with
    // both files untouched.
    std::vector<bool> today(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        try {
            today[i] = sameDate(recordDate(lines[i]), now);
        } catch (const Error& e) {
            // The user has to find the record to mend it.
            throw Error(current.string() + ", line " + std::to_string(i + 1) + ": " + e.what());
        }
    }

    CloseDayResult result;
    std::vector<bool> archived(lines.size(), false);
    if (!lines.empty()) {
        // An interrupted run appended at most every line of the current file, each with
        // CR LF; one byte more shows whether the block starts a line.
        const FileTail tail = readFileTail(archive, bytes.size() + 2 * lines.size() + 1);
        archived = findAlreadyArchived(lines, wholeLinesAtEnd(tail), codePage);
    }

    std::vector<std::string> moved;
    std::vector<std::string> kept;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (archived[i])
            ++result.alreadyArchived;
        else if (today[i])
            kept.push_back(lines[i]);
        else
            moved.push_back(lines[i]);
    }
    result.moved = moved.size();
    result.kept = kept.size();
    if (moved.empty() && result.alreadyArchived == 0)
        return result;

    // Archive first, under a journal: a run cut off inside the append or before the
    // replacement is finished by the next one; the other order could lose the records.
    commitAppendThenReplace(archive, encodeLinesFor(archive, moved, codePage), current,
                            encodeLinesFor(current, kept, codePage), movedOut);
    return result;
}

} // namespace kelvaro
