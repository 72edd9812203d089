/*
 * A one-column table view that lets its own rows be dragged. A left press on a row records the row
 * and the point. Moving past the drag distance starts a QDrag that carries the row number under
 * rowMimeType. A drop on this same view decodes that number and emits rowDropped with the row
 * under the pointer. The view only reports the drop; whatever receives rowDropped does the move.
 */
#include "ui/trivia/todo_list_view.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>

namespace kelvaro {

TodoListView::TodoListView(QWidget* parent) : QTableView(parent) {
    setObjectName(QStringLiteral("TodoListView"));
    horizontalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    setShowGrid(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
}

void TodoListView::dropRow(int from, int targetRow) {
    // A from outside the model's rows is ignored, and a target outside them becomes -1: with 5
    // rows, dropRow(2, 7) emits rowDropped(2, -1).
    const int rows = model() ? model()->rowCount() : 0;
    if (from < 0 || from >= rows)
        return;
    emit rowDropped(from, targetRow >= 0 && targetRow < rows ? targetRow : -1);
}

void TodoListView::mousePressEvent(QMouseEvent* event) {
    // Only the left button on a row can start a drag; empty space starts nothing.
    const QModelIndex index = indexAt(event->position().toPoint());
    pressedRow_ = event->button() == Qt::LeftButton && index.isValid() ? index.row() : -1;
    pressPosition_ = event->position().toPoint();
    QTableView::mousePressEvent(event);
}

void TodoListView::mouseMoveEvent(QMouseEvent* event) {
    if (pressedRow_ < 0 || !(event->buttons() & Qt::LeftButton)) {
        QTableView::mouseMoveEvent(event);
        return;
    }
    // Below the start distance the move is not passed to the table, so the selection does not
    // follow the pointer.
    if ((event->position().toPoint() - pressPosition_).manhattanLength() <
        QApplication::startDragDistance())
        return;
    const int row = pressedRow_;
    // Cleared before exec, so later moves cannot start a second drag from the same press.
    pressedRow_ = -1;
    auto* mime = new QMimeData;
    mime->setData(rowMimeType, QByteArray::number(row));
    emit dragStarted(row);
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    // exec returns only once the drag ends; a drop on this view arrives through dropEvent
    // meanwhile.
    drag->exec(Qt::MoveAction);
}

void TodoListView::mouseReleaseEvent(QMouseEvent* event) {
    pressedRow_ = -1;
    QTableView::mouseReleaseEvent(event);
}

bool TodoListView::acceptsDrag(const QDropEvent* event) const {
    return event->source() == this && event->mimeData()->hasFormat(rowMimeType);
}

void TodoListView::dragEnterEvent(QDragEnterEvent* event) {
    if (acceptsDrag(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TodoListView::dragMoveEvent(QDragMoveEvent* event) {
    if (acceptsDrag(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TodoListView::dropEvent(QDropEvent* event) {
    if (!acceptsDrag(event)) {
        event->ignore();
        return;
    }
    bool ok = false;
    // Row data that is not a number is refused rather than read as row 0.
    const int from = event->mimeData()->data(rowMimeType).toInt(&ok);
    if (!ok) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Below the last row indexAt gives an invalid index, whose row() is -1.
    dropRow(from, indexAt(event->position().toPoint()).row());
}

} // namespace kelvaro
