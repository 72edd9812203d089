// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/lists/row_mime.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <functional>

namespace kelvaro {

// A widget that takes rows dragged from a list (a row format, see row_mime.h) and nothing
// else: over it such a drag is accepted as a copy, anything else is refused, and a drop
// hands the row to the owner. For item views the events arrive through the viewport, so
// the whole visible area is the zone.
template <class Widget> class RowDropZone final : public Widget {
public:
    using Widget::Widget;

    void acceptRows(QString format, std::function<void(int row)> dropped) {
        format_ = std::move(format);
        dropped_ = std::move(dropped);
        Widget::setAcceptDrops(true);
        if constexpr (requires(Widget & w) { w.viewport(); })
            Widget::viewport()->setAcceptDrops(true);
    }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override { take(event); }
    void dragMoveEvent(QDragMoveEvent* event) override { take(event); }
    void dropEvent(QDropEvent* event) override {
        if (take(event) && dropped_)
            dropped_(*decodeRow(event->mimeData(), format_));
    }

private:
    bool take(QDropEvent* event) {
        if (format_.isEmpty() || !decodeRow(event->mimeData(), format_)) {
            event->ignore();
            return false;
        }
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return true;
    }

    QString format_;
    std::function<void(int)> dropped_;
};

} // namespace kelvaro
