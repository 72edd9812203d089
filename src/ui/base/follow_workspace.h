// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/shell/workspace_views.h"

#include <QObject>
#include <utility>

namespace kelvaro {

// `owner` follows a part of the workspace for as long as it lives. The views outlive it: the
// window deletes its pages before its workspace.
inline void followWorkspace(QObject* owner, WorkspaceViews& views, WorkspacePart part,
                            WorkspaceViews::Wrap wrap, WorkspaceViews::Store store = {}) {
    const WorkspaceViews::Id id = views.follow(part, std::move(wrap), std::move(store));
    QObject::connect(owner, &QObject::destroyed, [&views, id] { views.unfollow(id); });
}

} // namespace kelvaro
