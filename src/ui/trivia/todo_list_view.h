#pragma once

#include <QPoint>
#include <QTableView>

namespace kelvaro {

// The trivia rows: one column without header, check boxes, grid lines, whole-row
// selection. A row dragged with the left button and dropped on this view (from no other)
// reports where it was dropped; the owner applies the move to the list.
class TodoListView final : public QTableView {
    Q_OBJECT
public:
    static inline const QString rowMimeType = QStringLiteral("application/x-kelvaro-trivia-row");

    explicit TodoListView(QWidget* parent = nullptr);

    // The drop itself: the row under the pointer, or -1 for none.
    void dropRow(int from, int targetRow);

signals:
    // targetRow is -1 when the row was dropped below the last row.
    void rowDropped(int from, int targetRow);
    // Just before the drag of a row begins.
    void dragStarted(int row);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool acceptsDrag(const QDropEvent* event) const;

    int pressedRow_ = -1;
    QPoint pressPosition_;
};

} // namespace kelvaro
