// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/jobs/job_tree.h"

#include "core/base/error.h"

#include <algorithm>

namespace kelvaro {

// A linear search of the siblings; top-level nodes have the invisible root as parent_, so only the
// root itself takes the early 0.
std::size_t JobNode::row() const {
    if (!parent_)
        return 0;
    const auto& siblings = parent_->children_;
    const auto it = std::find_if(siblings.begin(), siblings.end(),
                                 [this](const auto& sibling) { return sibling.get() == this; });
    return static_cast<std::size_t>(it - siblings.begin());
}

bool JobNode::isAncestorOf(const JobNode* other) const {
    // The walk climbs through the invisible root too, and a node counts as its own ancestor.
    for (; other; other = other->parent_)
        if (other == this)
            return true;
    return false;
}

int JobNode::level() const {
    int level = 0;
    // parent() is null at the top level, so the root is never counted: a top-level node is at
    // level 0 and its child at 1.
    for (const JobNode* p = parent(); p; p = p->parent())
        ++level;
    return level;
}

JobTree::JobTree() : root_(new JobNode()) {}

std::size_t JobTree::childCount(const JobNode* parent) const {
    return holder(parent).children_.size();
}

JobNode* JobTree::child(const JobNode* parent, std::size_t index) const {
    return holder(parent).children_.at(index).get();
}

void JobTree::clear() {
    root_->children_.clear();
    // Every node is destroyed, so each JobNode pointer held elsewhere is left dangling.
    nodeCount_ = 0;
}

JobNode* JobTree::append(JobNode* parent, const XmlJob& job) {
    JobNode& into = holder(parent);
    auto node = std::make_unique<JobNode>(job, job.name());
    node->parent_ = &into;
    into.children_.push_back(std::move(node));
    // nodeCount_ counts every node but the invisible root.
    ++nodeCount_;
    return into.children_.back().get();
}

std::size_t JobTree::subtreeSize(const JobNode& node) {
    std::size_t size = 1;
    for (const auto& child : node.children_)
        size += subtreeSize(*child);
    return size;
}

void JobTree::remove(JobNode* node) {
    JobNode& from = *node->parent_;
    const auto row = static_cast<std::ptrdiff_t>(node->row());
    // The count is taken before the erase, because the erase destroys the node with its subtree
    // and leaves `node` dangling.
    nodeCount_ -= subtreeSize(*node);
    from.children_.erase(from.children_.begin() + row);
}

void JobTree::move(JobNode* node, JobNode* newParent, std::size_t row) {
    // A node inside its own subtree would cut the branch loose from the tree.
    if (newParent && node->isAncestorOf(newParent))
        throw Error("A job cannot be moved into its own sub-jobs");
    JobNode& from = *node->parent_;
    JobNode& into = holder(newParent);
    const std::size_t oldRow = node->row();
    row = std::min(row, into.children_.size());
    std::unique_ptr<JobNode> owned = std::move(from.children_[oldRow]);
    from.children_.erase(from.children_.begin() + static_cast<std::ptrdiff_t>(oldRow));
    // In the same parent the erase shifts later rows down. With children A, B, C, moving A to row
    // 2 gives B, A, C, and moving it to row 1 leaves it in place.
    if (&from == &into && oldRow < row)
        --row;
    // For a top-level move this is the root, which parent() reports as null.
    owned->parent_ = &into;
    into.children_.insert(into.children_.begin() + static_cast<std::ptrdiff_t>(row),
                          std::move(owned));
}

void addJobBranch(JobTree& tree, JobNode* parent, const XmlJob& job) {
    // A finished sub-job under an unfinished job stays in the document but gets no node.
    if (job.isFinished())
        return;
    JobNode* node = tree.append(parent, job);
    for (const XmlJob& sub : job.items())
        addJobBranch(tree, node, sub);
}

} // namespace kelvaro
