// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kelvaro {

// One row of a ticked list as it is displayed.
struct EssayRow {
    std::string caption;
    bool ticked = false;
};

// What the essay is made of, gathered from the pages at the moment of composing.
struct EssayInput {
    std::string dateLabel;
    std::vector<std::string> reminderLines;
    std::vector<EssayRow> jobRows;    // in displayed order
    std::vector<EssayRow> triviaRows; // in displayed order
};

// The essay looks at no more rows of a list than these, and at no more reminder lines.
constexpr std::size_t essayRowsLookedAt = 21;
constexpr std::size_t essayRemindersShown = 6;

// The most lines an essay can have: 2 calendar lines, 6 reminders, a separator,
// 23 job lines and 22 trivia lines.
constexpr int maxEssayLines = 54;

// One entry the essay shows, for those who show it elsewhere (a panel, a script): its
// section ("calendar", "jobs" or "trivia") and its text without the essay's indent.
struct EssayItem {
    std::string section;
    std::string text;
};

// What the essay shows, in order, by the essay's own rules (below).
std::vector<EssayItem> essayItems(const EssayInput& input);

// The lines of the essay, in order. Only the first six reminders and the first 21 rows of
// each list are looked at; ticked rows among them are left out, not replaced by later rows.
std::vector<std::string> composeEssay(const EssayInput& input);

} // namespace kelvaro
