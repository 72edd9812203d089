// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/clock.h"
#include "core/text/code_page.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvaro {

// The day log: "dat/done.lst" holds the records of today (and of days not yet closed),
// "dat/alldone.lst" every record moved out of it. A record is one line:
//   marker, date (yyyy-MM-dd), "/", time (HH:mm:ss), "/", text
// The date holds no "/", so a reader takes it as everything between the marker and the
// first "/"; the text may hold "/".
inline constexpr char kTriviaMarker = '#';
inline constexpr char kJobMarker = '@';

std::string formatRecordDate(const LocalDateTime& moment); // yyyy-MM-dd
std::string formatRecordTime(const LocalDateTime& moment); // HH:mm:ss

// The record line, without its line ending. A line break inside the text would split the
// record into two lines, the second one unreadable, so it is written as a space.
std::string formatDayRecord(char marker, const LocalDateTime& moment, std::string_view text);

// Reads "yyyy-M-d" (so also yyyy-MM-dd), optionally followed by blanks and a time
// "H:mm" or "H:mm:ss". Nothing when the text is no valid date and time.
std::optional<LocalDateTime> parseRecordDateTime(std::string_view text);

// The date text of a record: the characters between the marker and the first "/".
std::string_view recordDateText(std::string_view line);

// The moment of a record as far as its date field tells it (the time part, when there is
// none, is midnight). Throws Error("'<date text>' is not a valid date and time"), or, for a
// line with no date text at all, Error("'<the line>' is not a record of a date and time").
LocalDateTime recordDate(std::string_view line);

struct DayRecord {
    char marker = '\0';
    LocalDateTime moment; // date and time fields together
    std::string text;

    bool operator==(const DayRecord&) const = default;
};

// A whole record, the time field included; nothing when the line is no readable record.
std::optional<DayRecord> parseDayRecord(std::string_view line);

// Appends the record lines to the existing file (fileNotFound otherwise).
void appendDayRecords(const std::filesystem::path& current, const std::vector<std::string>& records,
                      const CodePage& codePage);

struct CloseDayResult {
    std::size_t moved = 0;           // appended to the archive by this run
    std::size_t kept = 0;            // records of today left in the current file
    std::size_t alreadyArchived = 0; // found at the archive's end from an interrupted run
};

// Moves every record that does not lie on now's date from the current file to the end of
// the archive, in file order, and keeps the rest. Every date is read before anything moves:
// an unreadable one throws and leaves both files as they were. The archive is appended to
// first and the current file replaced after, under a journal beside the current file (see
// commitAppendThenReplace): a run that died inside or between the two is finished by the
// next one, whose records then stand in the archive exactly once. Records found at the
// archive's end without a journal (an older run's) are not appended again either.
// `movedOut` runs once the moved records are in the archive, before the current file is
// replaced (tests stop the run there).
CloseDayResult closeDay(const std::filesystem::path& current, const std::filesystem::path& archive,
                        const LocalDateTime& now, const CodePage& codePage,
                        const std::function<void()>& movedOut = {});

} // namespace kelvaro
