#pragma once

#include "core/text/code_page.h"

#include <chrono>
#include <filesystem>
#include <optional>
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

// Which day's page the diary shows, and whether it may be stored: a page whose file could not
// be read shows nothing, and storing that nothing would delete the file.
class DiaryKeeper final {
public:
    explicit DiaryKeeper(const DiaryBook& book) : book_(book) {}

    DiaryDate pageDate() const { return pageDate_; }
    bool pageReadable() const { return readable_; }

    // Shows the page of `date` whatever was shown before (nothing is stored). When its file
    // cannot be read, the date is taken, the page is not storable, and the Error is rethrown.
    std::string loadPage(DiaryDate date);

    // A click on a day: nullopt for the day already shown (nothing stored or read). Otherwise
    // the shown text is stored under the shown date, then the new day's text is returned and
    // its date taken. When storing or reading fails, the Error is thrown and the shown date
    // stays, so the caller keeps the typed text and the next try stores it.
    std::optional<std::string> selectDay(DiaryDate date, std::string_view shownText);

    // Stores the shown text under the shown date; nothing for a page that could not be read.
    DiaryBook::Stored storeShown(std::string_view shownText);
    // The save of a page that was loaded and never put on screen (the diary's page not built):
    // its text is still the loaded one, so storing it changes the disk only where the day's
    // file holds a blank page, which has no file.
    DiaryBook::Stored storeLoaded();

private:
    const DiaryBook& book_;
    DiaryDate pageDate_{};
    bool readable_ = false;
    bool loadedBlank_ = false;
};

} // namespace kelvaro
