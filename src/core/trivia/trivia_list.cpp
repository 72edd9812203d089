// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/trivia/trivia_list.h"

#include "core/base/error.h"
#include "core/text/commit_journal.h"
#include "core/text/file_io.h"
#include "core/text/line_file.h"
#include "core/text/strings.h"
#include "core/trivia/day_log.h"

#include <algorithm>

namespace kelvaro {

namespace fs = std::filesystem;

void TriviaList::setTicked(std::size_t index, bool ticked) {
    if (index < rows_.size())
        rows_[index].ticked = ticked;
}

void TriviaList::loadTrivia(const fs::path& todoPath, const CodePage& codePage) {
    // A commit that a kill or an error cut off is finished first, so its errands are not
    // shown again to be ticked and logged a second time.
    resumeCommit(todoPath);
    resumeCommit(LoadGuard::sideFileOf(todoPath));
    guard_.load(
        todoPath,
        [&](const fs::path& file) {
            std::vector<std::string> lines = readLines(file, codePage);
            rows_.reserve(lines.size());
            for (auto& line : lines)
                rows_.push_back(TriviaRow{std::move(line), false});
        },
        [this] { rows_.clear(); });
}

bool TriviaList::commitTrivia(const fs::path& donePath, const LocalDateTime& now,
                              const CodePage& codePage) {
    // A list that never loaded, or whose file and side file both fail, holds nothing that
    // may replace what is on the disk.
    const auto target = guard_.saveTarget();
    if (!target)
        return false;

    std::vector<std::string> records;
    std::vector<std::string> captions;
    captions.reserve(rows_.size());
    for (const auto& row : rows_) {
        if (row.ticked)
            records.push_back(formatDayRecord(kTriviaMarker, now, row.caption));
        else
            captions.push_back(row.caption);
    }
    // Both files' bytes are ready before either is touched, so a caption the code page
    // cannot hold stops the commit with nothing written.
    const std::string recordBytes = encodeLinesFor(donePath, records, codePage);
    const std::string todoBytes = encodeLinesFor(*target, captions, codePage);

    resumeCommit(*target);
    // Once the records are in the day log the ticked rows are gone, even should the list
    // file fail to be written: the journal finishes that write, and a second commit must
    // not log them again.
    guard_.save([&](const fs::path& file) {
        commitAppendThenReplace(donePath, recordBytes, file, todoBytes, [this] {
            std::erase_if(rows_, [](const TriviaRow& row) { return row.ticked; });
        });
    });
    // Read back what was written, so the rows shown are what the file holds.
    std::vector<std::string> lines = readLines(*target, codePage);
    rows_.clear();
    rows_.reserve(lines.size());
    for (auto& line : lines)
        rows_.push_back(TriviaRow{std::move(line), false});
    return true;
}

AddOutcome TriviaList::add(std::string_view text) {
    if (trimView(text).empty())
        return AddOutcome::Empty;
    const bool exists = std::any_of(rows_.begin(), rows_.end(),
                                    [&](const TriviaRow& row) { return row.caption == text; });
    if (exists)
        return AddOutcome::Duplicate;
    rows_.push_back(TriviaRow{std::string(text), false});
    return AddOutcome::Added;
}

void TriviaList::remove(std::size_t index) {
    if (index < rows_.size())
        rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index));
}

void TriviaList::moveRow(std::size_t from, std::optional<std::size_t> dropTarget) {
    if (from >= rows_.size())
        return;
    const std::size_t target =
        dropTarget && *dropTarget < rows_.size() ? *dropTarget : rows_.size();
    // A copy goes in before the target, then the original comes out.
    const TriviaRow moved = rows_[from];
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(target), moved);
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(target <= from ? from + 1 : from));
}

} // namespace kelvaro
