// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/calendar/anniversary_model.h"

#include "core/calendar/anniversary_list.h"
#include "ui/calendar/anniversary_page.h"
#include "ui/lists/stripes.h"

namespace kelvaro {

namespace {

// The enumerators give each column's number in display order, and columnCount, being last, is the
// number of real columns (3).
enum Column { calendarColumn, dateColumn, eventsColumn, columnCount };

} // namespace

AnniversaryModel::AnniversaryModel(AnniversaryList& list, QObject* parent)
    : QAbstractTableModel(parent), list_(list) {}

int AnniversaryModel::rowCount(const QModelIndex& parent) const {
    // A flat table: any valid parent has no rows. Each count is read from the list itself, so it
    // changes as soon as the list does.
    return parent.isValid() ? 0 : static_cast<int>(list_.size());
}

int AnniversaryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Column::columnCount;
}

QVariant AnniversaryModel::data(const QModelIndex& index, int role) const {
    // Also rejects an index left over from a longer list, whose row would now run past the list's
    // end.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // Rows are read straight from the list with no copy kept. So any change made to the list
    // outside this model must be followed by reload(), or the views will show stale rows.
    const AnuListData& item = list_.at(static_cast<std::size_t>(index.row()));
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case calendarColumn:
            return item.isSolar ? QStringLiteral("Solar") : QStringLiteral("Lunar");
        case dateColumn:
            return AnniversaryPage::dateText(item.month, item.day);
        case eventsColumn:
            return QString::fromStdString(item.name);
        default:
            return {};
        }
    case Qt::DecorationRole:
        if (index.column() != calendarColumn)
            return {};
        // Only the Calendar column has an icon. The two icons are built once and shared by every
        // row.
        return AnniversaryPage::rowImage(item.isSolar ? AnniversaryPage::solarImage
                                                      : AnniversaryPage::lunarImage);
    case Qt::BackgroundRole:
        // Stripes follow the row's position, so they move with the rows after an insert or a
        // delete.
        return stripeBackground(index.row());
    default:
        return {};
    }
}

QVariant AnniversaryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        switch (section) {
        case calendarColumn:
            return QStringLiteral("Calendar");
        case dateColumn:
            return QStringLiteral("Date");
        case eventsColumn:
            return QStringLiteral("Events");
        default:
            break;
        }
    // Vertical headers, other roles and unknown sections fall back to the base class.
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags AnniversaryModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void AnniversaryModel::append(AnuListData item) {
    const int row = rowCount();
    // The new row goes at the end. The views are told before the list grows and again after it.
    beginInsertRows({}, row, row);
    list_.append(std::move(item));
    endInsertRows();
}

bool AnniversaryModel::removeRows(int row, int count, const QModelIndex& parent) {
    // Rejects ranges that run past the end. For example, row 2 with count 2 in a 3-row list gives
    // 4 > 3, so it returns false.
    if (parent.isValid() || row < 0 || count < 1 || row + count > rowCount())
        return false;
    beginRemoveRows({}, row, row + count - 1);
    // Removes at the same index each time, because each removal shifts the later rows up one
    // place.
    for (int i = 0; i < count; ++i)
        list_.remove(static_cast<std::size_t>(row));
    endRemoveRows();
    return true;
}

void AnniversaryModel::reload() {
    // Nothing happens between the two calls because the list has already been replaced. The views
    // simply read every row again.
    beginResetModel();
    endResetModel();
}

} // namespace kelvaro
