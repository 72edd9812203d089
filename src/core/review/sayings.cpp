// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/review/sayings.h"

#include "core/base/error.h"
#include "core/text/line_file.h"

#include <charconv>
#include <chrono>
#include <cstddef>

namespace kelvaro {

namespace {

// The suffix is added to the whole name rather than replacing the extension, so "sayings.txt" gets
// "sayings.txt.idx".
std::filesystem::path indexOf(const std::filesystem::path& sayings) {
    std::filesystem::path index = sayings;
    index += ".idx";
    return index;
}

// Records the 0-based number of each empty line as text. For example, the lines {"", "A", "B", "",
// "C"} give {"0", "3"}, so entry 0 starts the saying A, B and entry 1 starts C.
std::vector<std::string> indexLines(const std::vector<std::string>& sayingLines) {
    std::vector<std::string> numbers;
    for (std::size_t line = 0; line < sayingLines.size(); ++line)
        if (sayingLines[line].empty())
            numbers.push_back(std::to_string(line));
    return numbers;
}

// When the index's time cannot be read, as for a missing index, the index counts as stale and is
// rebuilt. Equal times count as current.
bool indexIsCurrent(const std::filesystem::path& index, const std::filesystem::path& sayings) {
    std::error_code error;
    const auto indexTime = std::filesystem::last_write_time(index, error);
    if (error)
        return false;
    const auto sayingsTime = std::filesystem::last_write_time(sayings, error);
    // When the sayings file's time cannot be read there is nothing to compare against.
    return error || indexTime >= sayingsTime;
}

std::size_t lineNumber(const std::string& text, const std::filesystem::path& index) {
    std::size_t number = 0;
    const char* const end = text.data() + text.size();
    // from_chars accepts no sign or leading spaces. The stop != end test rejects trailing text
    // such as "12a", and a number too big for size_t fails with an error code.
    const auto [stop, error] = std::from_chars(text.data(), end, number);
    if (text.empty() || error != std::errc() || stop != end)
        throw Error("The sayings index \"" + index.string() + "\" is damaged: '" + text +
                    "' is not a valid line number. Delete it and it is built anew");
    return number;
}

} // namespace

void buildSayingIndex(const std::filesystem::path& sayings, const CodePage& codePage) {
    writeLines(indexOf(sayings), indexLines(readLines(sayings, codePage)), codePage);
}

std::vector<std::string> pickSaying(const std::filesystem::path& sayings, unsigned dayOfYear,
                                    const CodePage& codePage) {
    // The lines are read once and serve both to rebuild the index and to cut out the saying, so
    // the two agree.
    const std::vector<std::string> lines = readLines(sayings, codePage);
    const std::filesystem::path index = indexOf(sayings);
    if (!indexIsCurrent(index, sayings))
        writeLines(index, indexLines(lines), codePage);
    const std::vector<std::string> entries = readLines(index, codePage);
    if (entries.empty())
        return {};
    // The day wraps round the entries: with 3 entries, day 366 picks entry 366 % 3 = 0.
    const std::size_t start = lineNumber(entries[dayOfYear % entries.size()], index);
    std::vector<std::string> saying;
    // An index entry past the end of the file gives no lines instead of reading out of range.
    if (start >= lines.size())
        return saying;
    // The saying begins on the line after the empty one and ends before the next empty line or at
    // the end of the file. An empty last line therefore gives an empty saying.
    for (std::size_t line = start + 1; line < lines.size() && !lines[line].empty(); ++line)
        saying.push_back(lines[line]);
    return saying;
}

unsigned dayOfYear(int year, int month, int day) {
    using namespace std::chrono;
    const sys_days date{std::chrono::year{year} / std::chrono::month{static_cast<unsigned>(month)} /
                        std::chrono::day{static_cast<unsigned>(day)}};
    const sys_days newYear{std::chrono::year{year} / January / 1};
    // Counts the days since 1 January and adds one: 1 February gives 31 + 1 = 32, and 31 December
    // of a leap year gives 366.
    return static_cast<unsigned>((date - newYear).count() + 1);
}

} // namespace kelvaro
