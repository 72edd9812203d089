// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractTableModel>

namespace kelvaro {

class AnniversaryList;
struct AnuListData;

// The anniversary list as Qt's views see it: "Calendar" (with the solar or lunar image),
// "Date" and "Events", striped rows, read straight from the list. Adds and deletes made
// through the model tell the views row by row; a load is shown afresh.
class AnniversaryModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit AnniversaryModel(AnniversaryList& list, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void append(AnuListData item);
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;
    // After the list was replaced (a load).
    void reload();

private:
    AnniversaryList& list_;
};

} // namespace kelvaro
