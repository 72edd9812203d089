#include "core/text/commit_journal.h"

#include "core/error.h"
#include "core/text/file_io.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

namespace kelvaro {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kMagic = "kelvaro commit 1\n";

struct Journal {
    std::string log;              // the log's file name, in the list's folder
    std::uintmax_t logLength = 0; // the log's length before the append
    std::string block;
    std::string listBytes;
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

std::string serialise(const Journal& journal) {
    std::string out(kMagic);
    appendNumberLine(out, journal.logLength);
    appendNumberLine(out, journal.log.size());
    appendNumberLine(out, journal.block.size());
    appendNumberLine(out, journal.listBytes.size());
    out += journal.log;
    out += journal.block;
    out += journal.listBytes;
    return out;
}

std::optional<Journal> parse(std::string_view text) {
    if (!text.starts_with(kMagic))
        return std::nullopt;
    text.remove_prefix(kMagic.size());
    const auto logLength = takeNumberLine(text);
    const auto pathSize = takeNumberLine(text);
    const auto blockSize = takeNumberLine(text);
    const auto listSize = takeNumberLine(text);
    if (!logLength || !pathSize || !blockSize || !listSize || *pathSize == 0 ||
        *pathSize > text.size() || *blockSize > text.size() - *pathSize ||
        *listSize != text.size() - *pathSize - *blockSize)
        return std::nullopt;
    Journal journal;
    journal.log = text.substr(0, *pathSize);
    journal.logLength = *logLength;
    journal.block = text.substr(*pathSize, *blockSize);
    journal.listBytes = text.substr(*pathSize + *blockSize);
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

// Appends the part of the block that the log does not hold yet. The log ends with a prefix
// of the block when an earlier append was killed inside its write.
void finishAppend(const fs::path& folder, const Journal& journal) {
    const fs::path log = folder / journal.log;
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
    const auto length = lengthOf(log);
    if (!length)
        throw fileNotFound(log);
    const fs::path journalPath = commitJournalOf(list);
    Journal journal{log.filename().string(), *length, startOnNewLine(log, *length, block),
                    std::string(listBytes)};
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
    writeFileAtomic(list, journal->listBytes);
    removeJournal(journalPath);
    return true;
}

} // namespace kelvaro
