// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractItemView>
#include <QColor>
#include <QImage>
#include <QItemSelectionModel>
#include <QPalette>
#include <QString>

namespace kelvaro::testing {

// The colour the view paints behind a cell, read from the view's own drawing near the cell's
// lower right corner, clear of its text, picture, check box and grid line.
inline QColor paintedBackground(QAbstractItemView* view, int row, int column) {
    const QImage image = view->viewport()->grab().toImage();
    const QRect cell = view->visualRect(view->model()->index(row, column));
    return image.pixelColor(cell.right() - 3, cell.bottom() - 2);
}

// What is wrong with the striping the user sees in the given rows of a column, or nothing:
// the first row on the view's own background, and each row painted unlike its neighbours
// and like the row after next. The selection and the current cell are painted over the
// stripes, so the view loses both first.
inline QString stripingFault(QAbstractItemView* view, int column, int rows) {
    view->selectionModel()->clear();
    const QColor base = view->palette().color(QPalette::Base);
    QList<QColor> painted;
    for (int row = 0; row < rows; ++row)
        painted << paintedBackground(view, row, column);
    const auto describe = [&](int row) {
        return QStringLiteral("row %1 (%2)").arg(row).arg(painted[row].name());
    };
    if (rows > 0 && painted[0] != base)
        return describe(0) + QStringLiteral(" is not on the view's background ") + base.name();
    for (int row = 1; row < rows; ++row) {
        if (painted[row] == painted[row - 1])
            return describe(row) + QStringLiteral(" looks like ") + describe(row - 1);
        if (row >= 2 && painted[row] != painted[row - 2])
            return describe(row) + QStringLiteral(" differs from ") + describe(row - 2);
    }
    return {};
}

} // namespace kelvaro::testing
