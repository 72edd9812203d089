// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/jobs/job_move.h"
#include "core/jobs/job_tree.h"

#include <QPoint>
#include <QTreeView>
#include <functional>

class QMimeData;

namespace kelvaro {

class JobTreeModel;

// The tree of jobs on the Job Tree page. A job is rearranged by dragging it with the left
// button: dropped on a job's icon or caption it becomes that job's first sub-job, dropped on
// the indentation left of them it goes in front of that job. Only drags of this very view
// are taken, and never into the dragged job's own subtree. A press below the last job opens
// every branch.
class JobTreeView final : public QTreeView {
    Q_OBJECT
public:
    static inline const QString nodeMimeType = QStringLiteral("application/x-kelvaro-job-node");
    // How close to the top or bottom edge a drag scrolls by one line.
    static constexpr int scrollMargin = 15;
    static constexpr int indentationPixels = 23;

    explicit JobTreeView(QWidget* parent = nullptr);

    void setJobModel(JobTreeModel* model);
    JobNode* selectedNode() const;
    void selectNode(const JobNode* node);

    // Where a drop at this point of the viewport would put the selected job.
    JobDropZone dropZoneAt(const QPoint& point) const;
    JobRowGeometry rowGeometry(const QModelIndex& index) const;

    // The data of a drag that started here, as a drop on this view expects it.
    QMimeData* dragData() const;

    // A drag normally runs Qt's drag loop; tests replace it to see what would start. The
    // runner does not take ownership of the data.
    using DragRunner = std::function<void(QMimeData*)>;
    void setDragRunner(DragRunner runner) { dragRunner_ = std::move(runner); }

signals:
    // The left button went up on a job or beside the jobs (TasksEditViewClick).
    void clicked();
    // An accepted drop of the selected job on the target's row, in the zone under the
    // pointer (TasksEditViewDragDrop); the page moves the job.
    void jobDropped(kelvaro::JobNode* target, kelvaro::JobDropZone zone);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool fromHere(const QMimeData* data) const;
    bool accepts(const QDropEvent* event) const;
    void scrollNearEdges(const QPoint& point);
    bool belowLastNode(const QPoint& point) const;

    JobTreeModel* jobModel_ = nullptr;
    DragRunner dragRunner_;
    bool dragArmed_ = false;
    QPoint pressedAt_;
};

} // namespace kelvaro
