// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/calendar/diary_book.h"

#include "core/base/error.h"
#include "core/text/encodable.h"
#include "core/text/file_io.h"
#include "core/text/line_file.h"
#include "core/text/strings.h"

#include <system_error>
#include <utility>

namespace kelvaro {

namespace fs = std::filesystem;

fs::path diaryPagePath(const fs::path& diaryFolder, DiaryDate date) {
    return diaryFolder / std::to_string(static_cast<int>(date.year())) /
           std::to_string(static_cast<unsigned>(date.month())) /
           std::to_string(static_cast<unsigned>(date.day()));
}

bool isBlankPage(std::string_view text) {
    return trimView(text).empty();
}

namespace {

// The memo's line breaks, "\n", become CR LF; a lone CR from pasted text counts as a break
// too, as it does when the file is read back.
std::string withCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue; // the LF that follows writes the break
        if (c == '\n' || c == '\r')
            out += "\r\n";
        else
            out += c;
    }
    return out;
}

// CR LF, CR or LF end a line; the memo joins lines with "\n".
std::string withLf(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += c;
        }
    }
    return out;
}

std::string cannotWrite(const fs::path& path) {
    return "Cannot write file \"" + path.string() + "\". ";
}

} // namespace

std::string diaryPageText(const fs::path& path, std::string_view bytes, const CodePage& codePage) {
    return withLf(decodeText(path, bytes, codePage));
}

std::string diaryPageBytes(const fs::path& path, std::string_view text, const CodePage& codePage) {
    try {
        return codePage.encode(withCrLf(text));
    } catch (const Error& e) {
        // The message names the character the user has to change.
        std::string why = e.what();
        try {
            checkEncodable(text, codePage);
        } catch (const Error& named) {
            why = named.what();
        }
        throw Error(cannotWrite(path) + why);
    }
}

DiaryBook::DiaryBook(fs::path folder, const CodePage& codePage)
    : folder_(std::move(folder)), codePage_(codePage) {}

fs::path DiaryBook::pagePath(DiaryDate date) const {
    return diaryPagePath(folder_, date);
}

bool DiaryBook::hasPage(DiaryDate date) const {
    std::error_code ignored;
    return date.ok() && fs::is_regular_file(pagePath(date), ignored);
}

std::string DiaryBook::readPage(DiaryDate date) const {
    return readText(pagePath(date));
}

DiaryBook::Stored DiaryBook::storePage(DiaryDate date, std::string_view text) const {
    return storeText(pagePath(date), text);
}

std::string DiaryBook::readText(const fs::path& path) const {
    std::error_code error;
    if (!fs::exists(path, error) && !error)
        return {};
    return diaryPageText(path, readFileBytes(path), codePage_);
}

DiaryBook::Stored DiaryBook::storeText(const fs::path& path, std::string_view text) const {
    std::error_code error;
    if (isBlankPage(text)) {
        if (!fs::exists(path, error) && !error)
            return Stored::Unchanged;
        if (!fs::remove(path, error) && error)
            throw Error("Cannot delete file \"" + path.string() + "\". " + error.message());
        return Stored::Deleted;
    }
    const std::string bytes = diaryPageBytes(path, text, codePage_);
    if (fs::is_regular_file(path, error)) {
        try {
            if (readFileBytes(path) == bytes)
                return Stored::Unchanged;
        } catch (const Error&) {
            // Unreadable now: the write below says why, or replaces it.
        }
    }
    // The diary folder itself too: a missing one would otherwise fail every store.
    fs::create_directories(path.parent_path(), error);
    if (error)
        throw Error(cannotWrite(path) + error.message());
    writeFileAtomic(path, bytes);
    return Stored::Written;
}

std::string DiaryKeeper::open(DiaryDate date, std::string& text) {
    pageDate_ = date;
    text.clear();
    const fs::path path = book_.pagePath(date);
    std::string failure;
    try {
        guard_.load(
            path, [&](const fs::path& file) { text = book_.readText(file); },
            [&] { text.clear(); });
    } catch (const Error& e) {
        failure = e.what();
    }
    if (failure.empty())
        told_.erase(path.string()); // mended: a new failure is news again
    loadedBlank_ = isBlankPage(text);
    return failure;
}

DiaryKeeper::Shown DiaryKeeper::showPage(DiaryDate date) {
    Shown shown;
    std::string failure = open(date, shown.text);
    storable_ = guard_.saveTarget().has_value();
    if (!failure.empty() && told_.insert(guard_.file().string()).second)
        shown.failure = std::move(failure);
    return shown;
}

std::string DiaryKeeper::loadPage(DiaryDate date) {
    std::string text;
    const std::string failure = open(date, text);
    storable_ = pageReadable();
    if (!failure.empty()) {
        told_.insert(guard_.file().string());
        throw Error(failure);
    }
    return text;
}

std::optional<DiaryKeeper::Shown> DiaryKeeper::selectDay(DiaryDate date,
                                                         std::string_view shownText) {
    if (date == pageDate_)
        return std::nullopt;
    storeShown(shownText);
    return showPage(date);
}

DiaryBook::Stored DiaryKeeper::storeShown(std::string_view shownText) {
    const auto target = guard_.saveTarget();
    if (!storable_ || !target)
        return DiaryBook::Stored::Unchanged;
    return book_.storeText(*target, shownText);
}

DiaryBook::Stored DiaryKeeper::storeLoaded() {
    // A page with text is what its file holds, or what somebody wrote there since: both stay.
    if (!pageReadable() || !loadedBlank_)
        return DiaryBook::Stored::Unchanged;
    return book_.storePage(pageDate_, {});
}

} // namespace kelvaro
