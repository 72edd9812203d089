// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/calendar/anniversary_list.h"

#include "core/base/error.h"
#include "core/calendar/extract_word.h"
#include "core/text/encodable.h"
#include "core/text/line_file.h"
#include "core/text/strings.h"

#include <charconv>
#include <stdexcept>
#include <system_error>

namespace kelvaro {

namespace {

// A signed decimal integer after optional leading spaces; anything else, overflow
// included, gives the fallback.
std::int32_t integerOr(std::string_view text, std::int32_t fallback) {
    // Empty or all-space text gives the fallback here; otherwise the leading spaces are dropped
    // before parsing.
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return fallback;
    }
    text.remove_prefix(first);
    // std::from_chars rejects a leading '+', so a single plus is dropped: " +12" reads 12. "+-3"
    // keeps its plus so that the parse fails and gives the fallback instead of -3.
    if (text.starts_with('+') && text.size() > 1 && text[1] != '-') {
        text.remove_prefix(1);
    }
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing text ("12x") or a value too large for int32 both give the fallback.
    if (error != std::errc{} || end != text.data() + text.size()) {
        return fallback;
    }
    return value;
}

} // namespace

void AnniversaryList::setDraft(AnuListData draft, bool nameTyped) {
    draft_ = std::move(draft);
    // The typed flag only turns on here; a later call with false, such as choosing a month, keeps
    // a typed name pending until draftAdded clears it.
    nameTyped_ = nameTyped_ || nameTyped;
}

bool AnniversaryList::hasPendingDraft() const {
    // A name of blanks is never pending, so leaving the page with it raises no emptyName error.
    return nameTyped_ && !trimView(draft_.name).empty();
}

void AnniversaryList::checkDraft(const CodePage& codePage) const {
    if (trimView(draft_.name).empty())
        throw Error(emptyName);
    checkEncodable(draft_.name, codePage);
}

bool AnniversaryList::addPendingDraft(const CodePage& codePage) {
    if (!hasPendingDraft())
        return false;
    // checkDraft throws before anything is appended, so a failing draft leaves both the list and
    // the pending flag as they were.
    checkDraft(codePage);
    append(draft_);
    // The flag is cleared before the listener runs, so the listener sees no pending draft and a
    // second call returns false. draft_ is passed by value to append and is kept as the editor's
    // text.
    draftAdded();
    if (draftAdded_)
        draftAdded_();
    return true;
}

void AnniversaryList::append(AnuListData item) {
    items_.push_back(std::move(item));
}

void AnniversaryList::remove(std::size_t index) {
    // An index at or past the end is ignored, not an error.
    if (index < items_.size())
        items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
}

AnuListData AnniversaryList::parseLine(std::string_view line) {
    AnuListData item;
    item.isSolar = extractWord(line, 1, false, ":") == "S";
    const std::string date = extractWord(line, 2, false, ":");
    // The date field is split on '-', and a missing or non-integer part becomes 1: "L:x-5:Moon"
    // gives lunar month 1, day 5.
    item.month = integerOr(extractWord(date, 1, false, "-"), 1);
    item.day = integerOr(extractWord(date, 2, false, "-"), 1);
    item.name = extractWord(line, 3, true, ":");
    return item;
}

std::string AnniversaryList::formatLine(const AnuListData& item) {
    // This is parseLine's reverse: {isSolar false, 8, 15, "Moon"} gives "L:8-15:Moon".
    std::string line = item.isSolar ? "S:" : "L:";
    line += std::to_string(item.month);
    line += '-';
    line += std::to_string(item.day);
    line += ':';
    line += item.name;
    return line;
}

void AnniversaryList::loadAnniversaries(const std::filesystem::path& file,
                                        const CodePage& codePage) {
    guard_.load(
        file,
        [&](const std::filesystem::path& path) {
            const std::vector<std::string> lines = readLines(path, codePage);
            items_.reserve(lines.size());
            // Each line becomes one item through parseLine, so an empty line gives a lunar 1-1
            // anniversary with an empty name.
            for (const std::string& line : lines)
                items_.push_back(parseLine(line));
        },
        [this] { items_.clear(); });
}

bool AnniversaryList::saveAnniversaries(const CodePage& codePage) {
    // Every line is formatted before save, so the writer callback only writes, and it is not
    // called when nothing may be written.
    std::vector<std::string> lines;
    lines.reserve(items_.size());
    for (const AnuListData& item : items_)
        lines.push_back(formatLine(item));
    return guard_.save(
        [&](const std::filesystem::path& path) { writeLines(path, lines, codePage); });
}

} // namespace kelvaro
