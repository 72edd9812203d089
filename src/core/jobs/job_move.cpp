// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/jobs/job_move.h"

#include "core/base/error.h"
#include "core/jobs/job_tree.h"

namespace kelvaro {

JobDropZone jobDropZone(const JobRowGeometry& row, int x, int y) {
    if (y < row.top || y >= row.bottom)
        return JobDropZone::Nothing;
    if (row.hasButton && x >= row.buttonLeft && x < row.buttonRight)
        return JobDropZone::Nothing;
    if (x >= row.indentLeft && x < row.iconLeft)
        return JobDropZone::InFront;
    if (x >= row.iconLeft && x < row.captionRight)
        return JobDropZone::Onto;
    return JobDropZone::Nothing;
}

bool acceptsJobDrop(const JobNode* dragged, const JobNode* target) {
    return dragged && target && !dragged->isAncestorOf(target);
}

std::optional<JobMove> planJobMove(const JobNode* dragged, JobNode* target, JobDropZone zone) {
    if (!acceptsJobDrop(dragged, target))
        return std::nullopt;
    switch (zone) {
    case JobDropZone::Onto:
        return JobMove{target, 0, nullptr};
    case JobDropZone::InFront:
        return JobMove{target->parent(), target->row(), target};
    case JobDropZone::Nothing:
        break;
    }
    return std::nullopt;
}

void applyJobMove(JobTree& tree, JobNode* dragged, const JobMove& move) {
    const XmlElement element = dragged->job().element();
    // The element goes first: it refuses a move into its own subtree before the tree
    // changes, so the two never disagree.
    // A finished sub-job is in the document but not in the tree, so the element is placed
    // against the target's own element, never by counting rows.
    if (move.before) {
        const XmlElement before = move.before->job().element();
        before.parent().insertBefore(element, before);
    } else if (move.parent) {
        move.parent->job().element().prependChild(element);
    } else {
        throw Error("A job can only be moved onto a job or in front of one");
    }
    tree.move(dragged, move.parent, move.row);
}

} // namespace kelvaro
