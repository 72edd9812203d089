#include "ui/trivia/trivia_model.h"

#include "core/trivia/trivia_list.h"

#include <QBrush>
#include <QFont>

namespace kelvaro {

TriviaModel::TriviaModel(TriviaList& list, QObject* parent)
    : QAbstractListModel(parent), list_(list) {}

int TriviaModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(list_.size());
}

QVariant TriviaModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const TriviaRow& row = list_.rows()[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return QString::fromStdString(row.caption);
    case Qt::CheckStateRole:
        return row.ticked ? Qt::Checked : Qt::Unchecked;
    case Qt::BackgroundRole:
        return index.row() % 2 == 1 ? QVariant(QBrush(moneyGreen)) : QVariant();
    case Qt::FontRole: {
        // Only the strike-out is set; the view's own font supplies the rest.
        QFont font;
        font.setStrikeOut(row.ticked);
        return font;
    }
    default:
        return {};
    }
}

bool TriviaModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::CheckStateRole)
        return false;
    list_.setTicked(static_cast<std::size_t>(index.row()),
                    value.value<Qt::CheckState>() == Qt::Checked);
    emit dataChanged(index, index, {Qt::CheckStateRole, Qt::FontRole});
    return true;
}

Qt::ItemFlags TriviaModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable |
           Qt::ItemNeverHasChildren;
}

void TriviaModel::refresh() {
    beginResetModel();
    endResetModel();
}

} // namespace kelvaro
