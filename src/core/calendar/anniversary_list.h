#pragma once

#include "core/calendar/anu_list_data.h"
#include "core/text/code_page.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kelvaro {

// The anniversaries in file order, new ones appended; nothing ever sorts them. The file
// holds one per line: "S:" or "L:", month, "-", day, ":", name.
class AnniversaryList final {
public:
    static constexpr std::string_view fileName = "dat/AnuDate.lst";

    // Whether the file may be written: after a successful load, or when it did not exist.
    // A file that exists but could not be read is never replaced by a save.
    enum class FileState { NotLoaded, Loaded, Missing, Unreadable };

    const std::vector<AnuListData>& items() const { return items_; }
    std::size_t size() const { return items_.size(); }
    const AnuListData& at(std::size_t index) const { return items_.at(index); }

    void append(AnuListData item);
    // Throws std::out_of_range for a row that does not exist.
    void remove(std::size_t index);

    // Replaces the list with the file's lines. A missing or unreadable file leaves the list
    // empty and throws the Error that says why.
    void loadAnniversaries(const std::filesystem::path& file, const CodePage& codePage);

    // Writes every anniversary, replacing the file atomically. Returns false, writing
    // nothing, when the file's content was not loaded (so it would be lost).
    bool saveAnniversaries(const std::filesystem::path& file, const CodePage& codePage) const;

    FileState fileState() const { return fileState_; }

    // A line of the file to a record: a kind other than "S" is lunar, a month or day that is
    // not an integer is 1, a missing name is empty.
    static AnuListData parseLine(std::string_view line);
    static std::string formatLine(const AnuListData& item);

private:
    std::vector<AnuListData> items_;
    FileState fileState_ = FileState::NotLoaded;
};

} // namespace kelvaro
