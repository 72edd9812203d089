// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractTableModel>

namespace kelvaro {

class PlacesList;

// The places list as Qt's views see it: "Name" and "Add-ons", striped rows, read straight
// from the list. A row is dragged (as a copy) as its index, in the format the places page's
// drop zones take.
class PlacesModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    static inline const QString rowMimeType = QStringLiteral("application/x-kelvaro-places-row");

    explicit PlacesModel(const PlacesList& list, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;

    // After the editor changed the list. Storing a place only appends rows or changes the
    // texts of rows, which keeps the selection; a list that lost rows was rebuilt by a load
    // or a delete, and is shown afresh.
    void refresh();

private:
    const PlacesList& list_;
    // How many rows the views were told of.
    int shown_ = 0;
};

} // namespace kelvaro
