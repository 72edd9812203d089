#pragma once

#include "core/calendar/anu_list_data.h"
#include "core/text/code_page.h"
#include "core/text/load_guard.h"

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
    const std::vector<AnuListData>& items() const { return items_; }
    std::size_t size() const { return items_.size(); }
    const AnuListData& at(std::size_t index) const { return items_.at(index); }

    void append(AnuListData item);
    // Like every list's remove: an index past the end changes nothing.
    void remove(std::size_t index);

    // Replaces the list with the file's lines. A missing or unreadable file throws the Error
    // that says why; an unreadable one is then never replaced, and the list comes from its
    // side file (see LoadGuard).
    void loadAnniversaries(const std::filesystem::path& file, const CodePage& codePage);

    // Writes every anniversary atomically to the loaded file, or to its side file while the
    // file fails to load. False, writing nothing, when nothing may be written.
    bool saveAnniversaries(const CodePage& codePage);

    const LoadGuard& fileGuard() const { return guard_; }

    // A line of the file to a record: a kind other than "S" is lunar, a month or day that is
    // not an integer is 1, a missing name is empty.
    static AnuListData parseLine(std::string_view line);
    static std::string formatLine(const AnuListData& item);

private:
    std::vector<AnuListData> items_;
    LoadGuard guard_;
};

} // namespace kelvaro
