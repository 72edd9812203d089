// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/lists/row_list_view.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <memory>

namespace kelvaro {

// Sets up the report-style look the header describes; dragging rows and taking drops are handled
// by the event overrides below, not by the base class.
RowListView::RowListView(QWidget* parent) : QTableView(parent) {
    verticalHeader()->hide();
    setShowGrid(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);
    setWordWrap(false);
    // Drags are started here, not by QAbstractItemView, which would take any button.
    setDragEnabled(false);
    setDropIndicatorShown(false);
}

// Both the view and its viewport must accept drops: an item view's drag events arrive through the
// viewport, so setting only the view would leave the visible area refusing them.
void RowListView::setAcceptsRowDrops(bool accepts) {
    setAcceptDrops(accepts);
    viewport()->setAcceptDrops(accepts);
}

// The base class handles the focus change first; entered() is emitted after it.
void RowListView::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    emit entered();
}

// Return and Enter are accepted and not passed on, so the base class never acts on them.
void RowListView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        emit returnPressed();
        return;
    }
    QTableView::keyPressEvent(event);
}

// A press remembers its row only when it uses the drag button on a row, otherwise -1, so a later
// move cannot start a drag. The press point is always kept for the threshold check. The base class
// still gets the press, so the selection moves as usual.
void RowListView::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    const QModelIndex index = indexAt(at);
    dragRow_ = dragButton_ != Qt::NoButton && event->button() == dragButton_ && index.isValid()
                   ? index.row()
                   : -1;
    dragStart_ = at;
    QTableView::mousePressEvent(event);
}

void RowListView::mouseMoveEvent(QMouseEvent* event) {
    // With no pressed row, or once the drag button is no longer held, the move belongs to the base
    // class as usual.
    if (dragRow_ < 0 || !(event->buttons() & dragButton_)) {
        QTableView::mouseMoveEvent(event);
        return;
    }
    // While the drag button is held over a pressed row, the move is the drag's alone: the
    // selection does not follow the pointer.
    if ((event->position().toPoint() - dragStart_).manhattanLength() <
        QApplication::startDragDistance())
        return;
    // The row is cleared before the drag starts, so one press starts at most one drag. Later moves
    // of the same press then go to the base class.
    const int row = dragRow_;
    dragRow_ = -1;
    startRowDrag(row);
}

// Releasing the drag button ends the drag candidate. released() reports only the left button,
// whichever button drags, and tells whether the release point is on a row.
void RowListView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == dragButton_)
        dragRow_ = -1;
    if (event->button() == Qt::LeftButton)
        emit released(indexAt(event->position().toPoint()).isValid());
    QTableView::mouseReleaseEvent(event);
}

// The model encodes the row from its first column. A model that gives no data stops the drag
// before rowDragStarted is emitted. A test runner only borrows the data, which the unique_ptr
// frees on return. Otherwise ownership passes to QDrag, and exec runs the drag with the model's
// supported actions.
void RowListView::startRowDrag(int row) {
    if (model() == nullptr)
        return;
    std::unique_ptr<QMimeData> data(model()->mimeData({model()->index(row, 0)}));
    if (!data)
        return;
    emit rowDragStarted(row);
    if (dragRunner_) {
        dragRunner_(data.get());
        return;
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(data.release());
    drag->exec(model()->supportedDragActions(), defaultDropAction());
}

// Below the last row indexAt gives an invalid index, whose row() is -1.
int RowListView::dropRowAt(const QDropEvent* event) const {
    return indexAt(event->position().toPoint()).row();
}

// The model decides, asked with the row under the pointer, column 0 and the root as parent; with
// no model nothing is taken.
bool RowListView::modelTakes(const QDropEvent* event) const {
    return model() != nullptr && model()->canDropMimeData(event->mimeData(), event->dropAction(),
                                                          dropRowAt(event), 0, {});
}

// Entering and every move ask the model again, since the row under the pointer changes as it
// moves.
void RowListView::dragEnterEvent(QDragEnterEvent* event) {
    if (modelTakes(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void RowListView::dragMoveEvent(QDragMoveEvent* event) {
    if (modelTakes(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void RowListView::dropEvent(QDropEvent* event) {
    // The drop is checked again, and dropMimeData then gets the same row, column and parent the
    // check used.
    if (!modelTakes(event)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    model()->dropMimeData(event->mimeData(), event->dropAction(), dropRowAt(event), 0, {});
}

} // namespace kelvaro
