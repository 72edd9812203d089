#pragma once

#include "core/shell/clock.h"
#include "core/text/code_page.h"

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

    // Replaces the rows with one unticked row per line of the file. On failure the list
    // stays empty and the error is thrown. A file that exists but could not be read (bad
    // bytes for the code page, no permission) is then never overwritten by a commit.
    void loadTrivia(const std::filesystem::path& todoPath, const CodePage& codePage);

    // Appends a "#" record for each ticked row, all with the moment now, to donePath; drops
    // those rows; writes the remaining captions to todoPath; reloads. Nothing is written
    // when donePath is missing ("File not found") or a text cannot be encoded.
    void commitTrivia(const std::filesystem::path& todoPath, const std::filesystem::path& donePath,
                      const LocalDateTime& now, const CodePage& codePage);

    // Appends an unticked row with the untrimmed text, unless the text is blank or a row,
    // ticked or not, has exactly this caption.
    AddOutcome add(std::string_view text);

    // Removes a row without any record; an index past the end changes nothing.
    void remove(std::size_t index);

    // The drop rule of reordering: the dragged row lands just before the row it is dropped
    // on, or at the end when dropped on no row (dropTarget empty). Its tick goes with it.
    void moveRow(std::size_t from, std::optional<std::size_t> dropTarget);

    // Set when the file exists but its content could not be loaded: commits refuse to run.
    const std::optional<std::string>& loadFailure() const { return loadFailure_; }

private:
    std::vector<TriviaRow> rows_;
    std::optional<std::string> loadFailure_;
};

} // namespace kelvaro
