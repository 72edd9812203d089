#include "core/essay/compose_essay.h"

#include <algorithm>
#include <cstddef>

namespace kelvaro {

namespace {

constexpr std::size_t maxReminders = 6;
constexpr std::size_t maxRowsLookedAt = 21;
const std::string separator = "-";
const std::string itemIndent = "  ";

void addSection(std::vector<std::string>& lines, const char* header,
                const std::vector<EssayRow>& rows) {
    lines.emplace_back(header);
    const std::size_t looked = std::min(rows.size(), maxRowsLookedAt);
    for (std::size_t i = 0; i < looked; ++i) {
        if (!rows[i].ticked)
            lines.push_back(itemIndent + rows[i].caption);
    }
}

} // namespace

std::vector<std::string> composeEssay(const EssayInput& input) {
    std::vector<std::string> lines;
    lines.reserve(maxEssayLines);
    lines.emplace_back("Calendar:");
    lines.push_back(input.dateLabel);
    const std::size_t reminders = std::min(input.reminderLines.size(), maxReminders);
    for (std::size_t i = 0; i < reminders; ++i)
        lines.push_back(itemIndent + input.reminderLines[i]);
    lines.push_back(separator);
    if (!input.jobRows.empty()) {
        addSection(lines, "Jobs:", input.jobRows);
        lines.push_back(separator);
    }
    // The trivia come last, so no separator closes them.
    if (!input.triviaRows.empty())
        addSection(lines, "Trivia:", input.triviaRows);
    return lines;
}

} // namespace kelvaro
