// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QTableView>
#include <functional>

class QMimeData;

namespace kelvaro {

// A list in report style as every page shows it: grid lines, whole rows selected one at a
// time, no editing in place, no sorting, no row header. Beyond what QTableView does it
// reports the few things pages react to, so that no page needs an event filter:
// - entered(): the view got the input focus (which list a Delete applies to);
// - returnPressed(): Enter or Return, which the view then swallows;
// - released(onRow): the left button went up after a press in the view, on a row or not;
// - a row drag started by one chosen mouse button, past the drag threshold, whose data
//   comes from the model's mimeData();
// - drops of its own rows (when accepted), handed to the model's dropMimeData() with the
//   row under the pointer, or -1 below the last row.
class RowListView : public QTableView {
    Q_OBJECT
public:
    explicit RowListView(QWidget* parent = nullptr);

    // The button that drags a row; Qt::NoButton (the default) drags nothing. A press with
    // another button, or on no row, starts no drag.
    void setRowDragButton(Qt::MouseButton button) { dragButton_ = button; }
    // Whether rows dropped on this view go to the model (reordering within one list).
    void setAcceptsRowDrops(bool accepts);

    // A drag normally runs Qt's drag loop; tests replace it to see what would start. The
    // runner does not take ownership of the data.
    using DragRunner = std::function<void(QMimeData*)>;
    void setDragRunner(DragRunner runner) { dragRunner_ = std::move(runner); }

signals:
    void entered();
    void returnPressed();
    void released(bool onRow);
    // Just before the drag of a row begins.
    void rowDragStarted(int row);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void startRowDrag(int row);
    int dropRowAt(const QDropEvent* event) const;
    bool modelTakes(const QDropEvent* event) const;

    Qt::MouseButton dragButton_ = Qt::NoButton;
    DragRunner dragRunner_;
    int dragRow_ = -1;
    QPoint dragStart_;
};

} // namespace kelvaro
