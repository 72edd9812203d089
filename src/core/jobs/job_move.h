// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <optional>

namespace kelvaro {

class JobNode;
class JobTree;

// Where a drop on a row of the job tree puts the dragged job.
enum class JobDropZone {
    Nothing, // right of the caption, on the expand button, or off the row
    Onto,    // the caption or the icon: the job becomes the first sub-job of the target
    InFront, // the indentation left of them: the job goes just before the target, at its level
};

// A row of the tree as drawn, in the view's coordinates. The indentation runs from
// indentLeft to iconLeft; the expand button, when the row has one, lies inside it from
// buttonLeft to buttonRight; the icon and the caption run from iconLeft to captionRight.
struct JobRowGeometry {
    int top = 0;
    int bottom = 0; // exclusive
    int indentLeft = 0;
    int iconLeft = 0;
    int captionRight = 0; // exclusive
    bool hasButton = false;
    int buttonLeft = 0;
    int buttonRight = 0; // exclusive
};

JobDropZone jobDropZone(const JobRowGeometry& row, int x, int y);

// TasksEditViewDragOver's rule: a drop needs a target, and never lands on the dragged job or
// anywhere in its subtree.
bool acceptsJobDrop(const JobNode* dragged, const JobNode* target);

// Where a move puts the node: among the children of parent (the top level when null), at
// row, counted as the children stand before the move (a list view's destination row).
// `before` is the node the job goes in front of, or null when it becomes the first child of
// parent.
struct JobMove {
    JobNode* parent = nullptr;
    std::size_t row = 0;
    JobNode* before = nullptr;
};

// The move a drop makes, or nothing when it is refused or lands in no zone.
std::optional<JobMove> planJobMove(const JobNode* dragged, JobNode* target, JobDropZone zone);

// Moves the job's element in the document and its node in the tree together, each with its
// whole subtree: onto a job as its first sub-job, in front of a job as its previous sibling
// (the root's child for a top-level target).
void applyJobMove(JobTree& tree, JobNode* dragged, const JobMove& move);

} // namespace kelvaro
