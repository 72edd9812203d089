// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/text/code_page.h"
#include "core/text/load_guard.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace kelvaro {

using DiaryDate = std::chrono::year_month_day;

// <folder>/<year>/<month>/<day>, the numbers without leading zeros and the file without an
// extension: 7 January 2006 is the file 7 in the folder <folder>/2006/1.
std::filesystem::path diaryPagePath(const std::filesystem::path& diaryFolder, DiaryDate date);

// Whether the text holds anything once spaces and control characters are gone at both ends.
bool isBlankPage(std::string_view text);

// The diary's page files: one file per day that has text, in the code page of the data files,
// lines separated by CR LF. The text is kept exactly as typed, never trimmed.
class DiaryBook final {
public:
    DiaryBook(std::filesystem::path folder, const CodePage& codePage);

    std::filesystem::path pagePath(DiaryDate date) const;
    // A day has a page exactly when its file exists; asked of the file system each time, so a
    // page stored or deleted by any path shows at once.
    bool hasPage(DiaryDate date) const;

    // The page's text with its lines joined by "\n"; empty when the day has no file. A file
    // that cannot be read or decoded throws Error naming it.
    std::string readPage(DiaryDate date) const;

    enum class Stored { Written, Deleted, Unchanged };
    // A page with text is written (atomically, creating the folders it needs); a blank one
    // removes the day's file. A file already holding exactly these bytes is left alone. Text
    // the code page cannot hold, or a failed write, throws Error naming the file, and the
    // earlier file stays as it was.
    Stored storePage(DiaryDate date, std::string_view text) const;

    // readPage and storePage on a file of the same form elsewhere: the side file that keeps
    // what is typed on a page whose own file cannot be read.
    std::string readText(const std::filesystem::path& file) const;
    Stored storeText(const std::filesystem::path& file, std::string_view text) const;

private:
    std::filesystem::path folder_;
    const CodePage& codePage_;
};

// A page file's bytes as the text the diary shows (lines joined by "\n"), and back; errors
// name path.
std::string diaryPageText(const std::filesystem::path& path, std::string_view bytes,
                          const CodePage& codePage);
std::string diaryPageBytes(const std::filesystem::path& path, std::string_view text,
                           const CodePage& codePage);

// Which day's page the diary shows, and where it may be stored. A page file that exists and
// cannot be read (bytes the code page does not decode, a read error) is never written: what
// is typed on that day is kept in its side file ("<page>.unsaved", see LoadGuard), which the
// day shows again while its page still fails. Storing the empty text shown in its place
// would otherwise delete the page, and anything typed there would go nowhere.
class DiaryKeeper final {
public:
    explicit DiaryKeeper(const DiaryBook& book) : book_(book) {}

    // What a view shows of a day.
    struct Shown {
        std::string text;
        // Why the day's file was not read, naming it, the reason and the side file; set the
        // first time the file fails in the run only, so a day chosen again is not a new box.
        std::string failure;
    };

    DiaryDate pageDate() const { return pageDate_; }
    // The day's own file was read (or has no file yet).
    bool pageReadable() const { return guard_.state() == LoadGuard::State::Loaded; }
    // What is shown may be stored: into the page file, or its side file while that fails.
    bool pageStorable() const { return storable_; }

    // The page of `date` for a view, whatever was shown before (nothing is stored); its date
    // is taken. A file that cannot be read shows its side file's text, and stores go there;
    // when the side file cannot be read either, nothing shows and nothing is storable.
    Shown showPage(DiaryDate date);
    // The page of `date` for the start, before any view shows it: the date is taken. A file
    // that cannot be read throws its failure (told then, so a view built later does not tell
    // it again), and the page is not storable: nobody has typed on it.
    std::string loadPage(DiaryDate date);

    // A click on a day: nullopt for the day already shown (nothing stored or read). Otherwise
    // the shown text is stored under the shown date, then the new day is shown as showPage
    // does. When storing fails, the Error is thrown and the shown date stays, so the caller
    // keeps the typed text and the next try stores it.
    std::optional<Shown> selectDay(DiaryDate date, std::string_view shownText);

    // Stores the shown text under the shown date, in the page file or its side file; nothing
    // for a page that is not storable.
    DiaryBook::Stored storeShown(std::string_view shownText);
    // The save of a page that was loaded and never put on screen (the diary's page not built):
    // its text is still the loaded one, so storing it changes the disk only where the day's
    // file holds a blank page, which has no file.
    DiaryBook::Stored storeLoaded();

private:
    // Reads the day's file, or its side file while the file fails; the failure's text, or
    // empty when the file was read.
    std::string open(DiaryDate date, std::string& text);

    const DiaryBook& book_;
    DiaryDate pageDate_{};
    LoadGuard guard_;
    bool storable_ = false;
    bool loadedBlank_ = false;
    // The page files whose failure the user has been told of in this run.
    std::set<std::string> told_;
};

} // namespace kelvaro
