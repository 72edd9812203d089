// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/jobs/job_tree_model.h"

#include "core/jobs/job_tree.h"

#include <QApplication>
#include <QIcon>
#include <QStyle>

namespace kelvaro {

// Each index carries its JobNode as the internal pointer, in a single column. A node's row and
// parent come from the node itself, so the model keeps no mapping of its own.
JobTreeModel::JobTreeModel(JobTree& tree, QObject* parent)
    : QAbstractItemModel(parent), tree_(tree) {}

JobNode* JobTreeModel::nodeOf(const QModelIndex& index) const {
    // An invalid index stands for the root and maps to null, which the tree takes as the top level
    // in child and childCount.
    return index.isValid() ? static_cast<JobNode*>(index.internalPointer()) : nullptr;
}

QModelIndex JobTreeModel::indexOf(const JobNode* node) const {
    if (!node)
        return {};
    // The row comes from the node's current position, so the index matches wherever the node sits
    // now.
    return createIndex(static_cast<int>(node->row()), 0, const_cast<JobNode*>(node));
}

QModelIndex JobTreeModel::index(int row, int column, const QModelIndex& parent) const {
    // Out-of-range rows and any column but 0 give an invalid index before the tree is asked.
    if (row < 0 || column != 0 || row >= rowCount(parent))
        return {};
    return createIndex(row, 0, tree_.child(nodeOf(parent), static_cast<std::size_t>(row)));
}

QModelIndex JobTreeModel::parent(const QModelIndex& child) const {
    const JobNode* node = nodeOf(child);
    return node ? indexOf(node->parent()) : QModelIndex();
}

int JobTreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() && parent.column() != 0)
        return 0;
    // While topLevelAppended runs, the top-level count is held at its value from before the
    // append. Views see no row that has not yet been announced.
    if (!parent.isValid() && topLevelShown_)
        return *topLevelShown_;
    return static_cast<int>(tree_.childCount(nodeOf(parent)));
}

int JobTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant JobTreeModel::data(const QModelIndex& index, int role) const {
    const JobNode* node = nodeOf(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return QString::fromStdString(node->caption());
    case Qt::DecorationRole:
        // A job split into sub-jobs looks like a folder of them.
        return QApplication::style()->standardIcon(node->hasChildren() ? QStyle::SP_DirIcon
                                                                       : QStyle::SP_FileIcon);
    default:
        return {};
    }
}

Qt::ItemFlags JobTreeModel::flags(const QModelIndex& index) const {
    if (!nodeOf(index))
        return Qt::NoItemFlags;
    // Nodes can be selected but not edited through the model.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void JobTreeModel::reload(const std::function<void()>& change) {
    // If change throws, the reset is ended before rethrowing, so views do not stay in a reset that
    // never finishes.
    beginResetModel();
    try {
        change();
    } catch (...) {
        endResetModel();
        throw;
    }
    endResetModel();
}

void JobTreeModel::topLevelAppended(const std::function<void()>& append) {
    const int before = rowCount();
    // Example: with 3 top-level rows and an append that adds 2, rowCount stays 3 during the
    // append. Then beginInsertRows(root, 3, 4) runs, the hold is lifted, and after endInsertRows
    // views read 5.
    topLevelShown_ = before;
    const auto announce = [this, before] {
        const int now = static_cast<int>(tree_.childCount(nullptr));
        if (now > before) {
            beginInsertRows({}, before, now - 1);
            topLevelShown_.reset();
            endInsertRows();
        }
        // Lifted here as well for an append that added nothing, where no insert is announced.
        topLevelShown_.reset();
    };
    // announce runs even when append throws, so rows added before the failure are still reported.
    try {
        append();
    } catch (...) {
        announce();
        throw;
    }
    announce();
}

void JobTreeModel::captionChanged(const JobNode* node) {
    const QModelIndex index = indexOf(node);
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::ToolTipRole});
}

void JobTreeModel::iconChanged(const JobNode* node) {
    const QModelIndex index = indexOf(node);
    emit dataChanged(index, index, {Qt::DecorationRole});
}

void JobTreeModel::removeNode(JobNode* node, const std::function<void()>& remove) {
    const QModelIndex index = indexOf(node);
    const JobNode* parentNode = node->parent();
    // Views are told before remove runs, while the node and its index are still valid.
    beginRemoveRows(index.parent(), index.row(), index.row());
    remove();
    endRemoveRows();
    // The parent may have lost its last sub-job and with it its folder icon.
    if (parentNode)
        iconChanged(parentNode);
}

std::optional<QModelIndex> JobTreeModel::moveNode(JobNode* dragged, JobNode* target,
                                                  JobDropZone zone) {
    // planJobMove gives nothing for a move it refuses. The tree is then untouched and the caller
    // gets nothing.
    const std::optional<JobMove> move = planJobMove(dragged, target, zone);
    if (!move)
        return std::nullopt;
    // The old parent and both indexes are taken before the move, since applying it changes the
    // node's parent and row.
    const JobNode* oldParent = dragged->parent();
    const QModelIndex from = indexOf(dragged);
    const QModelIndex into = indexOf(move->parent);
    // Qt refuses a move that leaves the node where it is (just before its next sibling);
    // the document is still told, and the tree ends up the same.
    const bool told =
        beginMoveRows(from.parent(), from.row(), from.row(), into, static_cast<int>(move->row));
    try {
        applyJobMove(tree_, dragged, *move);
    } catch (...) {
        // endMoveRows is only paired with a beginMoveRows that Qt accepted.
        if (told)
            endMoveRows();
        throw;
    }
    if (told)
        endMoveRows();
    // Folder icons follow the parents that gained or lost their last sub-job.
    if (oldParent)
        iconChanged(oldParent);
    if (move->parent)
        iconChanged(move->parent);
    // The index of the new parent, which is invalid when the node moved to the top level.
    return indexOf(move->parent);
}

} // namespace kelvaro
