// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace kelvaro {

// The parts of the workspace a view can show.
enum class WorkspacePart {
    Trivia,
    Places,
    JobTree,
    Review,
    Anniversaries,
    // The day the reminders and the calendars take as today.
    Today,
    DiaryPage,
    Appointments,
};

// What shows a part of the workspace (a page, once it is built) follows its changes here, so
// whoever changes a part (a start-up or save step, a page, a data folder made again) talks to
// the workspace alone, and a page built late shows the same as one built early.
class WorkspaceViews final {
public:
    using Change = std::function<void()>;
    // Runs `apply` exactly once, wrapped in what the view does around a change of its part:
    // hand over what it holds first, show the part again after it, failed or not.
    using Wrap = std::function<void(const Change& apply)>;
    // Writes into the workspace what the view holds of its part and the workspace does not yet
    // (the text typed on a diary page), before the part is written.
    using Store = std::function<void()>;
    using Id = std::uint64_t;

    Id follow(WorkspacePart part, Wrap wrap, Store store = {});
    void unfollow(Id id);
    bool followed(WorkspacePart part) const;

    // Applies a change of `part` inside every view's wrap; with no view, just applies it.
    void change(WorkspacePart part, const Change& apply) const;
    // Asks the views of `part` to store what they hold; false when none holds anything of it.
    bool store(WorkspacePart part) const;

private:
    struct Follower {
        Id id;
        WorkspacePart part;
        Wrap wrap;
        Store store;
    };
    std::vector<Follower> followers_;
    Id next_ = 1;
};

} // namespace kelvaro
