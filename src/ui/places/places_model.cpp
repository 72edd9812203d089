// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/places/places_model.h"

#include "core/places/places_list.h"
#include "ui/lists/row_mime.h"
#include "ui/lists/stripes.h"
#include "ui/lists/text_preview.h"

namespace kelvaro {

namespace {

// Column indexes shared by data and headerData; columnCount reports these two columns.
constexpr int nameColumn = 0;
constexpr int noteColumn = 1;
// A row shows the start of a note; its field on the page shows the rest.
constexpr int notePreviewCharacters = 300;

} // namespace

// Views start out knowing of every row the list holds at construction.
PlacesModel::PlacesModel(const PlacesList& list, QObject* parent)
    : QAbstractTableModel(parent), list_(list), shown_(static_cast<int>(list.size())) {}

int PlacesModel::rowCount(const QModelIndex& parent) const {
    // A flat table: a valid parent has no children. shown_, not the list's size, is reported until
    // refresh announces the change.
    return parent.isValid() ? 0 : shown_;
}

int PlacesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 2;
}

QVariant PlacesModel::data(const QModelIndex& index, int role) const {
    // The list can lose rows before refresh runs; a row below shown_ but past the list's end then
    // returns nothing instead of reading out of range.
    if (!index.isValid() || index.row() >= shown_ ||
        static_cast<std::size_t>(index.row()) >= list_.size())
        return {};
    const PlacesList::Row& row = list_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        // Any column other than the name shows the note through textPreview, cut to
        // notePreviewCharacters.
        return index.column() == nameColumn ? QString::fromStdString(row.caption)
                                            : textPreview(row.note, notePreviewCharacters);
    case Qt::BackgroundRole:
        return stripeBackground(index.row());
    default:
        return {};
    }
}

QVariant PlacesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        switch (section) {
        case nameColumn:
            return QStringLiteral("Name");
        case noteColumn:
            return QStringLiteral("Add-ons");
        default:
            break;
        }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags PlacesModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Not editable and not a drop target: rows can only be selected and dragged.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled |
           Qt::ItemNeverHasChildren;
}

QStringList PlacesModel::mimeTypes() const {
    return {rowMimeType};
}

QMimeData* PlacesModel::mimeData(const QModelIndexList& indexes) const {
    if (indexes.isEmpty() || !indexes.first().isValid())
        return nullptr;
    // Only the first index's row is encoded, so a drag carries a single row.
    return encodeRow(rowMimeType, indexes.first().row());
}

Qt::DropActions PlacesModel::supportedDragActions() const {
    return Qt::CopyAction | Qt::MoveAction;
}

void PlacesModel::refresh() {
    const int now = static_cast<int>(list_.size());
    // Example: 5 rows shown and 3 now: the views are reset, which drops their selection.
    if (now < shown_) {
        beginResetModel();
        shown_ = now;
        endResetModel();
        return;
    }
    // With 5 shown and 7 now, rows 5 and 6 are inserted, keeping the selection, and then every
    // row's text is re-read.
    if (now > shown_) {
        beginInsertRows({}, shown_, now - 1);
        shown_ = now;
        endInsertRows();
    }
    // An empty list has no index(0, 0) to start a range from, so no dataChanged is sent.
    if (now > 0)
        emit dataChanged(index(0, 0), index(now - 1, columnCount() - 1), {Qt::DisplayRole});
}

} // namespace kelvaro
