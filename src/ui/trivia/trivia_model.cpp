// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/trivia/trivia_model.h"

#include "ui/lists/row_mime.h"

#include <QMimeData>
#include <algorithm>
#include <optional>

namespace kelvaro {

TriviaModel::TriviaModel(TriviaList& list, QObject* parent)
    : TickedRowsModel({QString()}, parent), list_(list) {
    for (const TriviaRow& row : list_.rows())
        shown_.push_back(row.caption);
}

int TriviaModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

QString TriviaModel::cellText(int row, int) const {
    // What the views were told is at the row, even while refresh() is still telling them
    // of rows the list has already dropped.
    return QString::fromStdString(shown_[static_cast<std::size_t>(row)]);
}

bool TriviaModel::isTicked(int row) const {
    // A row out of step with the list (in the middle of a refresh) is shown unticked until
    // refresh() repaints the ticks.
    const auto at = static_cast<std::size_t>(row);
    return at < list_.size() && list_.rows()[at].caption == shown_[at] && list_.rows()[at].ticked;
}

void TriviaModel::storeTick(int row, bool ticked) {
    list_.setTicked(static_cast<std::size_t>(row), ticked);
}

AddOutcome TriviaModel::add(std::string_view text) {
    const int row = rowCount();
    // The rule lives in the list; the views hear of the row only once it is there.
    const AddOutcome outcome = list_.add(text);
    if (outcome == AddOutcome::Added) {
        beginInsertRows({}, row, row);
        shown_.push_back(list_.rows().back().caption);
        endInsertRows();
    }
    return outcome;
}

bool TriviaModel::removeRows(int row, int count, const QModelIndex& parent) {
    if (parent.isValid() || row < 0 || count < 1 || row + count > rowCount())
        return false;
    beginRemoveRows({}, row, row + count - 1);
    for (int i = 0; i < count; ++i)
        list_.remove(static_cast<std::size_t>(row));
    shown_.erase(shown_.begin() + row, shown_.begin() + row + count);
    endRemoveRows();
    return true;
}

void TriviaModel::moveRow(int from, int dropTarget) {
    const int rows = rowCount();
    if (from < 0 || from >= rows)
        return;
    const int destination = dropTarget < 0 || dropTarget >= rows ? rows : dropTarget;
    // Dropped on itself or on the next row, the row stays where it is.
    if (destination == from || destination == from + 1)
        return;
    beginMoveRows({}, from, from, {}, destination);
    list_.moveRow(static_cast<std::size_t>(from),
                  destination == rows ? std::nullopt : std::optional<std::size_t>(destination));
    std::string caption = std::move(shown_[static_cast<std::size_t>(from)]);
    shown_.erase(shown_.begin() + from);
    shown_.insert(shown_.begin() + (destination > from ? destination - 1 : destination),
                  std::move(caption));
    endMoveRows();
}

void TriviaModel::refresh() {
    const std::vector<TriviaRow>& now = list_.rows();
    const auto kept = [&](std::size_t shownAt, std::size_t listAt) {
        return listAt < now.size() && shown_[shownAt] == now[listAt].caption;
    };
    // A commit only drops rows and a reload reads back what it wrote: the list is then the
    // rows shown minus some. Walking both in step finds the runs that went; whatever is
    // left in the list is new at the end.
    std::size_t common = 0;
    for (std::size_t shownAt = 0, listAt = 0; shownAt < shown_.size(); ++shownAt)
        if (kept(shownAt, listAt)) {
            ++common;
            ++listAt;
        }
    if (common == 0 && !shown_.empty() && !now.empty()) {
        beginResetModel();
        shown_.clear();
        for (const TriviaRow& row : now)
            shown_.push_back(row.caption);
        endResetModel();
        return;
    }

    std::size_t at = 0;
    std::size_t listAt = 0;
    while (at < shown_.size()) {
        if (kept(at, listAt)) {
            ++at;
            ++listAt;
            continue;
        }
        std::size_t end = at + 1;
        while (end < shown_.size() && !kept(end, listAt))
            ++end;
        beginRemoveRows({}, static_cast<int>(at), static_cast<int>(end) - 1);
        shown_.erase(shown_.begin() + static_cast<std::ptrdiff_t>(at),
                     shown_.begin() + static_cast<std::ptrdiff_t>(end));
        endRemoveRows();
    }
    if (listAt < now.size()) {
        beginInsertRows({}, static_cast<int>(shown_.size()), static_cast<int>(now.size()) - 1);
        for (; listAt < now.size(); ++listAt)
            shown_.push_back(now[listAt].caption);
        endInsertRows();
    }
    // Ticks are not kept by a reload.
    ticksChanged(0, rowCount() - 1);
}

Qt::ItemFlags TriviaModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags result = TickedRowsModel::flags(index);
    if (index.isValid())
        result |= Qt::ItemIsDragEnabled;
    return result;
}

QStringList TriviaModel::mimeTypes() const {
    return {rowMimeType};
}

QMimeData* TriviaModel::mimeData(const QModelIndexList& indexes) const {
    if (indexes.isEmpty() || !isRow(indexes.first()))
        return nullptr;
    return encodeRow(rowMimeType, indexes.first().row(), originOf(this));
}

bool TriviaModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int, int,
                                  const QModelIndex&) const {
    // Only a row of this very list may be dropped on it.
    const std::optional<int> from = decodeRow(data, rowMimeType, originOf(this));
    return action == Qt::MoveAction && from && *from < rowCount();
}

bool TriviaModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                               const QModelIndex& parent) {
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    moveRow(*decodeRow(data, rowMimeType, originOf(this)), row);
    return true;
}

Qt::DropActions TriviaModel::supportedDragActions() const {
    return Qt::MoveAction;
}

Qt::DropActions TriviaModel::supportedDropActions() const {
    return Qt::MoveAction;
}

} // namespace kelvaro
