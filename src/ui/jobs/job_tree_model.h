// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/jobs/job_move.h"

#include <QAbstractItemModel>
#include <functional>
#include <optional>

namespace kelvaro {

class JobNode;
class JobTree;

// The job tree as Qt's views see it: one item per node, pointing at the node itself. Every
// edit goes through here so the views hear of it item by item; a move in particular keeps
// the persistent indexes, and with them the expanded branches, of the nodes it carries.
class JobTreeModel final : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit JobTreeModel(JobTree& tree, QObject* parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    JobNode* nodeOf(const QModelIndex& index) const;
    QModelIndex indexOf(const JobNode* node) const;

    // A change that rebuilds the whole tree (a load): the views start afresh, whether the
    // change succeeded or threw.
    void reload(const std::function<void()>& change);
    // Runs `append`, which may add nodes at the end of the top level, or nothing; the views
    // hear of the rows it added once they are there, and of nothing when none were, even
    // when it threw.
    void topLevelAppended(const std::function<void()>& append);
    // After the node's caption changed.
    void captionChanged(const JobNode* node);
    // Removes the node with its subtree through `remove`, which must take it out of the tree.
    void removeNode(JobNode* node, const std::function<void()>& remove);
    // Moves the dragged node as a drop in `zone` of the target's row asks. Returns the index
    // of the node's new parent (invalid at the top level), or nothing when the drop is
    // refused or lands in no zone.
    std::optional<QModelIndex> moveNode(JobNode* dragged, JobNode* target, JobDropZone zone);

private:
    // After a node's children changed: its folder icon may have come or gone.
    void iconChanged(const JobNode* node);

    JobTree& tree_;
    // While an append runs, the top-level rows the views know of: the rows it adds stay out
    // of sight until the views are told of them.
    std::optional<int> topLevelShown_;
};

} // namespace kelvaro
