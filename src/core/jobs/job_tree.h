// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/jobs/xml_job.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kelvaro {

class JobTree;

// One node of the job tree: the job it shows and the caption it was given. The job handle
// keeps the element usable after the element left the document (a dragged job is taken out
// and put back elsewhere).
class JobNode final {
public:
    JobNode(XmlJob job, std::string caption) : job_(job), caption_(std::move(caption)) {}
    JobNode(const JobNode&) = delete;
    JobNode& operator=(const JobNode&) = delete;

    const XmlJob& job() const { return job_; }
    const std::string& caption() const { return caption_; }
    void setCaption(std::string caption) { caption_ = std::move(caption); }

    // Null for a top-level node.
    JobNode* parent() const { return parent_ && parent_->parent_ ? parent_ : nullptr; }
    std::size_t childCount() const { return children_.size(); }
    bool hasChildren() const { return !children_.empty(); }
    JobNode* child(std::size_t index) const { return children_.at(index).get(); }
    // The position among its parent's children (or among the top-level nodes).
    std::size_t row() const;
    // Whether this node is `other` or lies above it.
    bool isAncestorOf(const JobNode* other) const;
    // The number of nodes above this one (0 at the top level).
    int level() const;

private:
    friend class JobTree;
    JobNode() = default;

    XmlJob job_;
    std::string caption_;
    JobNode* parent_ = nullptr;
    std::vector<std::unique_ptr<JobNode>> children_;
};

// The job tree: the jobs that were not finished when the tree was last loaded, in document
// order, each node tied to its element. The tree editor keeps it and the document in step.
class JobTree final {
public:
    JobTree();
    JobTree(const JobTree&) = delete;
    JobTree& operator=(const JobTree&) = delete;

    std::size_t topLevelCount() const { return root_->children_.size(); }
    JobNode* topLevel(std::size_t index) const { return root_->children_.at(index).get(); }
    // The children of a node, or the top-level nodes for a null parent.
    std::size_t childCount(const JobNode* parent) const;
    JobNode* child(const JobNode* parent, std::size_t index) const;
    bool empty() const { return root_->children_.empty(); }
    std::size_t nodeCount() const { return nodeCount_; }

    void clear();
    // A new node as the last child of the parent (the last top-level node for a null parent),
    // captioned with the job's name.
    JobNode* append(JobNode* parent, const XmlJob& job);
    // Removes the node with its subtree from the tree (the elements are not touched).
    void remove(JobNode* node);
    // Moves the node with its subtree to the position `row` among the new parent's children
    // (a null parent is the top level). Like a list view's move, row counts the children as
    // they are before the move, so moving a node just behind itself changes nothing.
    void move(JobNode* node, JobNode* newParent, std::size_t row);

    // Every node in tree order: each node before its children, children first to last.
    template <class Visit> void forEach(Visit&& visit) const { walk(*root_, visit); }

private:
    template <class Visit> static void walk(const JobNode& node, Visit& visit) {
        for (const auto& child : node.children_) {
            visit(*child);
            walk(*child, visit);
        }
    }
    JobNode& holder(const JobNode* parent) const {
        return parent ? const_cast<JobNode&>(*parent) : *root_;
    }
    static std::size_t subtreeSize(const JobNode& node);

    // The invisible parent of the top-level nodes.
    std::unique_ptr<JobNode> root_;
    std::size_t nodeCount_ = 0;
};

// AddJobBranch: a job that is finished stays out of the tree with all its sub-jobs; any
// other job gets a node under the parent, then its sub-jobs get theirs. Children of the
// element that are not "Job" elements are skipped.
void addJobBranch(JobTree& tree, JobNode* parent, const XmlJob& job);

} // namespace kelvaro
