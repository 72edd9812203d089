// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/clock.h"
#include "core/text/code_page.h"
#include "core/text/load_guard.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvaro {

struct TriviaRow {
    std::string caption;
    bool ticked = false;

    bool operator==(const TriviaRow&) const = default;
};

enum class AddOutcome { Added, Duplicate, Empty };

// The trivia: a flat, ordered list of one-line errands with a tick each. Only the captions
// of unticked rows are stored ("dat/todo.lst"); a commit logs the ticked rows in the day
// log and drops them.
class TriviaList final {
public:
    const std::vector<TriviaRow>& rows() const { return rows_; }
    std::size_t size() const { return rows_.size(); }

    void setTicked(std::size_t index, bool ticked);

    // Replaces the rows with one unticked row per line of the file. On failure the error is
    // thrown; a file that exists but could not be read (bad bytes for the code page, no
    // permission) is then never overwritten, and the rows come from its side file instead
    // (see LoadGuard).
    void loadTrivia(const std::filesystem::path& todoPath, const CodePage& codePage);

    // Appends a "#" record for each ticked row, all with the moment now, to donePath; drops
    // those rows; writes the remaining captions to the list's file (or its side file while
    // the file fails to load); reloads. Nothing is written when donePath is missing ("File
    // not found") or a text cannot be encoded. False, with nothing done, when the list was
    // never loaded or neither of its files may be written.
    bool commitTrivia(const std::filesystem::path& donePath, const LocalDateTime& now,
                      const CodePage& codePage);

    // Appends an unticked row with the untrimmed text, unless the text is blank or a row,
    // ticked or not, has exactly this caption.
    AddOutcome add(std::string_view text);

    // Removes a row without any record; an index past the end changes nothing.
    void remove(std::size_t index);

    // The drop rule of reordering: the dragged row lands just before the row it is dropped
    // on, or at the end when dropped on no row (dropTarget empty). Its tick goes with it.
    void moveRow(std::size_t from, std::optional<std::size_t> dropTarget);

    const LoadGuard& fileGuard() const { return guard_; }

private:
    std::vector<TriviaRow> rows_;
    LoadGuard guard_;
};

} // namespace kelvaro
