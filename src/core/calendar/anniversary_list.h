// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/calendar/anu_list_data.h"
#include "core/text/code_page.h"
#include "core/text/load_guard.h"

#include <cstddef>
#include <filesystem>
#include <functional>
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

    // ---- the editor of the page: the anniversary being entered, not in the list yet. A name
    // typed since the last add is pending: it is added, as Add adds it, when the page is left
    // and before the list is saved, so typed text is never dropped. A kind, month or day
    // chosen alone is not (Add keeps the name, so they would add the same name again).
    static constexpr const char* emptyName = "Name must be non-empty";
    const AnuListData& draft() const { return draft_; }
    void setDraft(AnuListData draft, bool nameTyped);
    bool hasPendingDraft() const;
    // Add's checks: Error(emptyName) for a name of blanks, checkEncodable's Error (naming the
    // character) for one the code page cannot hold. The draft stays as it is.
    void checkDraft(const CodePage& codePage) const;
    // The draft is in the list; its name stays in the editor, no longer pending.
    void draftAdded() { nameTyped_ = false; }
    // Appends the pending draft after checkDraft; false when nothing was pending.
    bool addPendingDraft(const CodePage& codePage);
    // Called after addPendingDraft appended, so that a view of the list shows the new row.
    void setDraftListener(std::function<void()> added) { draftAdded_ = std::move(added); }

    // A line of the file to a record: a kind other than "S" is lunar, a month or day that is
    // not an integer is 1, a missing name is empty.
    static AnuListData parseLine(std::string_view line);
    static std::string formatLine(const AnuListData& item);

private:
    std::vector<AnuListData> items_;
    LoadGuard guard_;
    AnuListData draft_;
    bool nameTyped_ = false;
    std::function<void()> draftAdded_;
};

} // namespace kelvaro
