// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/lists/ticked_rows_model.h"

#include "ui/lists/stripes.h"

#include <QFont>

namespace kelvaro {

// The number of captions is the number of columns.
TickedRowsModel::TickedRowsModel(QStringList columns, QObject* parent)
    : QAbstractTableModel(parent), columns_(std::move(columns)) {}

int TickedRowsModel::columnCount(const QModelIndex& parent) const {
    // As a flat table, only the root has columns; any child index gets none.
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

// Every accessor checks this first: an index must be top-level and within the current row and
// column counts. The derived class is then only asked about rows that exist.
bool TickedRowsModel::isRow(const QModelIndex& index) const {
    return index.isValid() && !index.parent().isValid() && index.row() < rowCount() &&
           index.column() < columnCount();
}

QVariant TickedRowsModel::data(const QModelIndex& index, int role) const {
    if (!isRow(index))
        return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        // The tooltip repeats the cell text, so a cell cut short by its width can still be read in
        // full.
        return cellText(row, index.column());
    case Qt::CheckStateRole:
        if (index.column() != 0)
            return {};
        return isTicked(row) ? Qt::Checked : Qt::Unchecked;
    case Qt::BackgroundRole:
        return stripeBackground(row);
    // The strike-out is set for every column, so a ticked row is crossed through across its whole
    // width.
    case Qt::FontRole: {
        // Only the strike-out is set; the view's own font supplies the rest.
        QFont font;
        font.setStrikeOut(isTicked(row));
        return font;
    }
    default:
        return {};
    }
}

bool TickedRowsModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Only the check state of the first column can be written; anything else is refused with
    // false.
    if (!isRow(index) || index.column() != 0 || role != Qt::CheckStateRole)
        return false;
    // The tick is stored first and then announced, so views repaint from the stored value; true is
    // returned even when the tick did not change.
    storeTick(index.row(), value.value<Qt::CheckState>() == Qt::Checked);
    ticksChanged(index.row(), index.row());
    return true;
}

void TickedRowsModel::ticksChanged(int first, int last) {
    // An empty range emits nothing.
    if (first > last)
        return;
    // The range spans all columns because the strike-out shows in each one; only the tick and font
    // roles are named.
    emit dataChanged(index(first, 0), index(last, columnCount() - 1),
                     {Qt::CheckStateRole, Qt::FontRole});
}

Qt::ItemFlags TickedRowsModel::flags(const QModelIndex& index) const {
    if (!isRow(index))
        return Qt::NoItemFlags;
    // No cell is editable, so text is never edited in place; only the first column's box can be
    // ticked.
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (index.column() == 0)
        result |= Qt::ItemIsUserCheckable;
    return result;
}

QVariant TickedRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Captions are given only for the horizontal display role within the column range; everything
    // else, such as vertical headers, goes to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= columns_.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return columns_.at(section);
}

} // namespace kelvaro
