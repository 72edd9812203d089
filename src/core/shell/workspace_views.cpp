// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/shell/workspace_views.h"

#include <algorithm>
#include <utility>

namespace kelvaro {

WorkspaceViews::Id WorkspaceViews::follow(WorkspacePart part, Wrap wrap, Store store) {
    const Id id = next_++;
    followers_.push_back(Follower{id, part, std::move(wrap), std::move(store)});
    return id;
}

void WorkspaceViews::unfollow(Id id) {
    std::erase_if(followers_, [id](const Follower& follower) { return follower.id == id; });
}

bool WorkspaceViews::followed(WorkspacePart part) const {
    return std::any_of(followers_.begin(), followers_.end(),
                       [part](const Follower& follower) { return follower.part == part; });
}

void WorkspaceViews::change(WorkspacePart part, const Change& apply) const {
    // Taken before any runs: a view built or gone while a change runs neither gets half of it
    // nor makes the others miss theirs.
    std::vector<Wrap> wraps;
    for (const Follower& follower : followers_)
        if (follower.part == part && follower.wrap)
            wraps.push_back(follower.wrap);
    // The first view's wrap runs outermost; the change itself runs once, innermost.
    std::function<void(std::size_t)> run = [&](std::size_t index) {
        if (index == wraps.size())
            apply();
        else
            wraps[index]([&] { run(index + 1); });
    };
    run(0);
}

bool WorkspaceViews::store(WorkspacePart part) const {
    std::vector<Store> stores;
    for (const Follower& follower : followers_)
        if (follower.part == part && follower.store)
            stores.push_back(follower.store);
    for (const Store& each : stores)
        each();
    return !stores.empty();
}

} // namespace kelvaro
