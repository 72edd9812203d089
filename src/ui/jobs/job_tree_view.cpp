// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/jobs/job_tree_view.h"

#include "ui/jobs/job_tree_model.h"
#include "ui/lists/row_mime.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <memory>

namespace kelvaro {

namespace {

// The expand button's half width, around the middle of the indentation step that holds it.
constexpr int buttonHalfWidth = 6;

} // namespace

JobTreeView::JobTreeView(QWidget* parent) : QTreeView(parent) {
    // There is one column and no header. A single whole row is selected at a time, and captions
    // are never edited in place.
    header()->hide();
    setIndentation(indentationPixels);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setUniformRowHeights(true);
    setExpandsOnDoubleClick(true);
    // One line per step, so the drag's scrolling moves by whole jobs.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // Drags start here with the left button only, and scroll by the edge rule below rather
    // than Qt's own timer.
    setDragEnabled(false);
    setAutoScroll(false);
    setAcceptDrops(true);
    // Drops arrive at the viewport, so the viewport must accept them as well as the view.
    viewport()->setAcceptDrops(true);
    // Qt's own above/on/below indicator is off, because where a drop lands is decided by
    // dropZoneAt.
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);

    // The selection stays visible when the tree loses the focus.
    QPalette colours = palette();
    // The inactive highlight colours are copied from the active ones.
    for (const auto role : {QPalette::Highlight, QPalette::HighlightedText})
        colours.setColor(QPalette::Inactive, role, colours.color(QPalette::Active, role));
    setPalette(colours);
}

void JobTreeView::setJobModel(JobTreeModel* model) {
    // The typed pointer gives access to nodeOf and indexOf. selectNode dereferences it unchecked,
    // so it must be set before selectNode is called.
    jobModel_ = model;
    setModel(model);
}

JobNode* JobTreeView::selectedNode() const {
    if (!jobModel_ || !selectionModel())
        return nullptr;
    // With single selection, selectedRows holds at most one column-0 index.
    const QModelIndexList selected = selectionModel()->selectedRows();
    return selected.isEmpty() ? nullptr : jobModel_->nodeOf(selected.first());
}

void JobTreeView::selectNode(const JobNode* node) {
    const QModelIndex index = jobModel_->indexOf(node);
    // Both the current index and the selection are set, so keyboard moves continue from this node
    // and selectedNode returns it.
    setCurrentIndex(index);
    selectionModel()->select(index,
                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

JobRowGeometry JobTreeView::rowGeometry(const QModelIndex& index) const {
    JobRowGeometry row;
    const QRect item = visualRect(index);
    // A row without a visible rectangle, such as one inside a collapsed branch, yields the default
    // geometry.
    if (!item.isValid())
        return row;
    row.top = item.top();
    // QRect::bottom is inclusive, hence the +1.
    row.bottom = item.bottom() + 1;
    // QTreeView's item rectangle starts right of the row's indentation.
    row.iconLeft = item.left();
    row.indentLeft = columnViewportPosition(0);
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const int icon = iconSize().isValid()
                         ? iconSize().width()
                         : style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    const int text = fontMetrics().horizontalAdvance(index.data().toString());
    // An estimate of where the icon and text end, capped at the item's right edge. For example,
    // iconLeft 46, margin 2, icon 16 and text 50 give 46+2+16+4+50+2 = 120.
    row.captionRight =
        std::min(item.right() + 1, row.iconLeft + margin + icon + 2 * margin + text + margin);
    // Top-level rows get a button only when the root is decorated. The button is centred in the
    // indentation step left of the icon. With indentation 23 and iconLeft 46, the middle is 35,
    // giving a span of 29 to 41.
    if (model()->hasChildren(index) && (rootIsDecorated() || index.parent().isValid())) {
        const int middle = row.iconLeft - indentation() / 2;
        row.hasButton = true;
        row.buttonLeft = middle - buttonHalfWidth;
        row.buttonRight = middle + buttonHalfWidth;
    }
    return row;
}

JobDropZone JobTreeView::dropZoneAt(const QPoint& point) const {
    const QModelIndex target = indexAt(point);
    if (!target.isValid())
        return JobDropZone::Nothing;
    return jobDropZone(rowGeometry(target), point.x(), point.y());
}

QMimeData* JobTreeView::dragData() const {
    // The dragged job is the selected one; the data only says which view the drag is from.
    return encodeRow(nodeMimeType, 0, originOf(this));
}

bool JobTreeView::fromHere(const QMimeData* data) const {
    // True only when the data decodes as a node row from this very view, so drags from other views
    // or of other types are refused.
    return decodeRow(data, nodeMimeType, originOf(this)).has_value();
}

bool JobTreeView::accepts(const QDropEvent* event) const {
    if (!jobModel_ || !fromHere(event->mimeData()))
        return false;
    const JobNode* target = jobModel_->nodeOf(indexAt(event->position().toPoint()));
    // The target is null off a row. acceptsJobDrop judges it together with the selected job.
    return acceptsJobDrop(selectedNode(), target);
}

bool JobTreeView::belowLastNode(const QPoint& point) const {
    if (indexAt(point).isValid())
        return false;
    // Walks down through each expanded last child to the bottom-most visible row. An empty tree
    // counts as below.
    QModelIndex last = model() ? model()->index(model()->rowCount() - 1, 0) : QModelIndex();
    while (last.isValid() && isExpanded(last) && model()->rowCount(last) > 0)
        last = model()->index(model()->rowCount(last) - 1, 0, last);
    return !last.isValid() || point.y() > visualRect(last).bottom();
}

void JobTreeView::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (belowLastNode(at))
        expandAll();
    // Only a left press on a row arms a drag, and the press point is kept for the distance check.
    dragArmed_ = event->button() == Qt::LeftButton && indexAt(at).isValid();
    pressedAt_ = at;
    QTreeView::mousePressEvent(event);
}

void JobTreeView::mouseMoveEvent(QMouseEvent* event) {
    if (!dragArmed_ || !(event->buttons() & Qt::LeftButton)) {
        QTreeView::mouseMoveEvent(event);
        return;
    }
    // While a drag is armed, the base class never sees the move, so Qt's own press-and-drag
    // selection does not run.
    if ((event->position().toPoint() - pressedAt_).manhattanLength() <
        QApplication::startDragDistance())
        return;
    // Disarming first allows one drag per press, even when no job is selected.
    dragArmed_ = false;
    if (!selectedNode())
        return;
    // The unique_ptr owns the data while a test runner sees it, because the runner takes no
    // ownership. Otherwise the data is released to the QDrag.
    std::unique_ptr<QMimeData> data(dragData());
    if (dragRunner_) {
        dragRunner_(data.get());
        return;
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(data.release());
    drag->exec(Qt::MoveAction, Qt::MoveAction);
}

void JobTreeView::mouseReleaseEvent(QMouseEvent* event) {
    dragArmed_ = false;
    QTreeView::mouseReleaseEvent(event);
    // Emitted on every left release, including one after a drag or on empty space.
    if (event->button() == Qt::LeftButton)
        emit clicked();
}

void JobTreeView::scrollNearEdges(const QPoint& point) {
    // Scrolls one line per drag move event inside the margin. For a viewport 300 high, that means
    // above y 15 or below y 285.
    if (point.y() < scrollMargin)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (point.y() > viewport()->height() - scrollMargin)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
}

void JobTreeView::dragEnterEvent(QDragEnterEvent* event) {
    // A drag of this view is let in even off a row, so that the moves over rows follow.
    if (fromHere(event->mimeData())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void JobTreeView::dragMoveEvent(QDragMoveEvent* event) {
    // The edges scroll whether this spot takes the drop or not.
    scrollNearEdges(event->position().toPoint());
    // Accepting or ignoring per position lets the cursor show where a drop would be taken.
    if (accepts(event)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void JobTreeView::dragLeaveEvent(QDragLeaveEvent* event) {
    event->accept();
}

void JobTreeView::dropEvent(QDropEvent* event) {
    // Asked again because the drop point can differ from the last move.
    if (!accepts(event)) {
        event->ignore();
        return;
    }
    const QPoint at = event->position().toPoint();
    event->setDropAction(Qt::MoveAction);
    event->accept();
    emit jobDropped(jobModel_->nodeOf(indexAt(at)), dropZoneAt(at));
}

} // namespace kelvaro
