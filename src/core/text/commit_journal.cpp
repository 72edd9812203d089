// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/text/commit_journal.h"

#include "core/base/error.h"
#include "core/text/file_io.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

namespace kelvaro {

namespace fs = std::filesystem;

namespace {

// Version 1 did not keep the list as it was; its journals are still finished as they were.
constexpr std::string_view kMagicV1 = "kelvaro commit 1\n";
constexpr std::string_view kMagic = "kelvaro commit 2\n";

struct Journal {
    std::string log;              // the log's file name, in the list's folder
    std::uintmax_t logLength = 0; // the log's length before the append
    std::string block;
    std::string listBytes;
    // The list as the commit found it. Lines appended to the list after the commit began
    // (a day close's list is itself a log) are told apart by it and kept. Absent in version 1.
    std::optional<std::string> listBefore;
};

void appendNumberLine(std::string& out, std::uintmax_t value) {
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, end);
    out += '\n';
}

std::optional<std::uintmax_t> takeNumberLine(std::string_view& text) {
    const auto end = text.find('\n');
    if (end == std::string_view::npos || end == 0 || end > 20)
        return std::nullopt;
    std::uintmax_t value = 0;
    const auto [ptr, error] = std::from_chars(text.data(), text.data() + end, value);
    if (error != std::errc() || ptr != text.data() + end)
        return std::nullopt;
    text.remove_prefix(end + 1);
    return value;
}

// Without the list as it was (it was no file when the commit began), the journal is written
// as version 1, and its list is written whole when the commit is finished.
std::string serialise(const Journal& journal) {
    std::string out(journal.listBefore ? kMagic : kMagicV1);
    appendNumberLine(out, journal.logLength);
    appendNumberLine(out, journal.log.size());
    appendNumberLine(out, journal.block.size());
    appendNumberLine(out, journal.listBytes.size());
    if (journal.listBefore)
        appendNumberLine(out, journal.listBefore->size());
    out += journal.log;
    out += journal.block;
    out += journal.listBytes;
    if (journal.listBefore)
        out += *journal.listBefore;
    return out;
}

std::optional<Journal> parse(std::string_view text) {
    static_assert(kMagic.size() == kMagicV1.size());
    const bool withListBefore = text.starts_with(kMagic);
    if (!withListBefore && !text.starts_with(kMagicV1))
        return std::nullopt;
    text.remove_prefix(kMagic.size());
    const auto logLength = takeNumberLine(text);
    const auto pathSize = takeNumberLine(text);
    const auto blockSize = takeNumberLine(text);
    const auto listSize = takeNumberLine(text);
    const auto beforeSize =
        withListBefore ? takeNumberLine(text) : std::optional<std::uintmax_t>(0);
    if (!logLength || !pathSize || !blockSize || !listSize || !beforeSize || *pathSize == 0 ||
        *pathSize > text.size() || *blockSize > text.size() - *pathSize ||
        *listSize > text.size() - *pathSize - *blockSize ||
        *beforeSize != text.size() - *pathSize - *blockSize - *listSize)
        return std::nullopt;
    Journal journal;
    journal.log = text.substr(0, *pathSize);
    journal.logLength = *logLength;
    journal.block = text.substr(*pathSize, *blockSize);
    journal.listBytes = text.substr(*pathSize + *blockSize, *listSize);
    if (withListBefore)
        journal.listBefore = text.substr(*pathSize + *blockSize + *listSize);
    // A name, never a path: whatever the journal holds, only a file beside it is written.
    if (journal.log.find_first_of(std::string_view("/\0", 2)) != std::string::npos ||
        journal.log == "." || journal.log == "..")
        return std::nullopt;
    return journal;
}

std::optional<std::uintmax_t> lengthOf(const fs::path& path) {
    std::error_code error;
    const auto length = fs::file_size(path, error);
    if (error)
        return std::nullopt;
    return length;
}

// The block as it must go into the log: starting on a line of its own.
std::string startOnNewLine(const fs::path& log, std::uintmax_t length, std::string_view block) {
    if (length > 0 && !block.empty()) {
        const char last = readFileTail(log, 1).bytes.back();
        if (last != '\n' && last != '\r')
            return "\r\n" + std::string(block);
    }
    return std::string(block);
}

void removeJournal(const fs::path& journal) {
    std::error_code ignored;
    fs::remove(journal, ignored);
}

// What the list holds once the commit is finished, or nothing when the list is to be kept as
// it is. The list may have been appended to since the commit began (a day close's list is the
// day log, and a commit of its own may have appended to it before this resume): whatever
// follows the list as it was is kept after the commit's list. A list already replaced, and
// perhaps appended to since, is kept; so is a list changed in any other way, since nothing
// in it may be dropped.
std::optional<std::string> finishedList(const fs::path& list, const Journal& journal) {
    std::error_code error;
    if (!journal.listBefore || !fs::exists(list, error))
        return journal.listBytes;
    const std::string current = readFileBytes(list);
    if (current == journal.listBytes)
        return std::nullopt;
    if (!current.starts_with(*journal.listBefore))
        return std::nullopt;
    std::string_view later = std::string_view(current).substr(journal.listBefore->size());
    // An append after a last line without its ending began with one of its own.
    if (!journal.listBefore->empty() && journal.listBefore->back() != '\n' &&
        journal.listBefore->back() != '\r') {
        if (later.starts_with("\r\n"))
            later.remove_prefix(2);
        else if (later.starts_with('\n') || later.starts_with('\r'))
            later.remove_prefix(1);
    }
    return journal.listBytes + std::string(later);
}

// Appends the part of the block that the log does not hold yet. The log ends with a prefix
// of the block when an earlier append was killed inside its write.
void finishAppend(const fs::path& folder, const Journal& journal) {
    const fs::path log = folder / journal.log;
    // The log's own commit, if one was cut, is finished before anything goes into the log.
    resumeCommit(log);
    const auto length = lengthOf(log);
    if (!length || *length < journal.logLength)
        return; // the log was replaced since: nothing of ours to complete
    const std::uintmax_t written = *length - journal.logLength;
    const std::uintmax_t compared = std::min<std::uintmax_t>(written, journal.block.size());
    if (compared > 0) {
        const FileTail tail = readFileTail(log, static_cast<std::size_t>(written));
        if (std::string_view(tail.bytes).substr(0, compared) !=
            std::string_view(journal.block).substr(0, compared))
            return; // the log went on without us (a day close moved it): never append twice
    }
    if (written < journal.block.size())
        appendToFile(log, std::string_view(journal.block).substr(written));
}

} // namespace

fs::path commitJournalOf(const fs::path& list) {
    fs::path journal = list;
    journal += ".commit";
    return journal;
}

void commitAppendThenReplace(const fs::path& log, std::string_view block, const fs::path& list,
                             std::string_view listBytes, const std::function<void()>& logged) {
    if (log.parent_path() != list.parent_path() || !log.has_filename())
        throw Error("A commit's log must lie beside its list");
    // A cut commit whose list is this log (a day close's) is finished first: its list would
    // otherwise be written over what this commit appends.
    resumeCommit(log);
    const auto length = lengthOf(log);
    if (!length)
        throw fileNotFound(log);
    const fs::path journalPath = commitJournalOf(list);
    std::error_code error;
    Journal journal{log.filename().string(), *length, startOnNewLine(log, *length, block),
                    std::string(listBytes),
                    fs::is_regular_file(list, error) ? std::optional(readFileBytes(list))
                                                     : std::nullopt};
    writeFileAtomic(journalPath, serialise(journal));
    try {
        if (!journal.block.empty())
            appendToFile(log, journal.block);
    } catch (const Error&) {
        // The append took itself back, so no step has happened yet.
        removeJournal(journalPath);
        throw;
    }
    if (logged)
        logged();
    writeFileAtomic(list, journal.listBytes);
    removeJournal(journalPath);
}

bool resumeCommit(const fs::path& list) {
    const fs::path journalPath = commitJournalOf(list);
    std::error_code error;
    if (!fs::exists(journalPath, error))
        return false;
    const auto journal = parse(readFileBytes(journalPath));
    if (!journal)
        throw Error("The unfinished commit \"" + journalPath.string() + "\" cannot be read");
    finishAppend(list.parent_path(), *journal);
    if (const auto bytes = finishedList(list, *journal))
        writeFileAtomic(list, *bytes);
    removeJournal(journalPath);
    return true;
}

} // namespace kelvaro
