// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/essay/compose_essay.h"

#include <algorithm>
#include <cstddef>

namespace kelvaro {

namespace {

constexpr std::size_t maxReminders = essayRemindersShown;
constexpr std::size_t maxRowsLookedAt = essayRowsLookedAt;
const std::string separator = "-";
const std::string itemIndent = "  ";

void addRows(std::vector<EssayItem>& items, const char* section, const std::vector<EssayRow>& rows) {
    const std::size_t looked = std::min(rows.size(), maxRowsLookedAt);
    for (std::size_t i = 0; i < looked; ++i)
        if (!rows[i].ticked)
            items.push_back({section, rows[i].caption});
}

} // namespace

std::vector<EssayItem> essayItems(const EssayInput& input) {
    std::vector<EssayItem> items;
    items.push_back({"calendar", input.dateLabel});
    const std::size_t reminders = std::min(input.reminderLines.size(), maxReminders);
    for (std::size_t i = 0; i < reminders; ++i)
        items.push_back({"calendar", input.reminderLines[i]});
    addRows(items, "jobs", input.jobRows);
    addRows(items, "trivia", input.triviaRows);
    return items;
}

std::vector<std::string> composeEssay(const EssayInput& input) {
    const std::vector<EssayItem> items = essayItems(input);
    std::vector<std::string> lines;
    lines.reserve(maxEssayLines);
    lines.emplace_back("Calendar:");
    // The date label is the calendar's first item and has no indent.
    auto item = items.begin();
    lines.push_back(item->text);
    for (++item; item != items.end() && item->section == "calendar"; ++item)
        lines.push_back(itemIndent + item->text);
    lines.push_back(separator);
    // A list with rows has its heading even when every row looked at is ticked.
    if (!input.jobRows.empty()) {
        lines.emplace_back("Jobs:");
        for (; item != items.end() && item->section == "jobs"; ++item)
            lines.push_back(itemIndent + item->text);
        lines.push_back(separator);
    }
    // The trivia come last, so no separator closes them.
    if (!input.triviaRows.empty()) {
        lines.emplace_back("Trivia:");
        for (; item != items.end(); ++item)
            lines.push_back(itemIndent + item->text);
    }
    return lines;
}

} // namespace kelvaro
