// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractTableModel>
#include <QStringList>

namespace kelvaro {

// The drawing rule shared by the lists of ticked rows (the trivia, the jobs): a check box in
// the first column, rows striped by index, and a ticked row struck through in every column.
// A list derives from it, names its columns and answers four questions about its rows; the
// views then draw it with no delegate of their own.
//
//   class JobListModel final : public TickedRowsModel {
//       JobListModel(...) : TickedRowsModel({"Job List", "Places", "Add-ons"}, parent) {}
//       int rowCount(const QModelIndex& parent = {}) const override;
//       QString cellText(int row, int column) const override;    // name, place, comments
//       bool isTicked(int row) const override;                   // done == "True"
//       void storeTick(int row, bool ticked) override;           // sets done at once
//   };
class TickedRowsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

protected:
    // One caption per column; the first column carries the tick.
    explicit TickedRowsModel(QStringList columns, QObject* parent = nullptr);

    virtual QString cellText(int row, int column) const = 0;
    virtual bool isTicked(int row) const = 0;
    // A tick set in the view, stored at once; the model repaints the row afterwards.
    virtual void storeTick(int row, bool ticked) = 0;

    bool isRow(const QModelIndex& index) const;
    // After rows' ticks changed behind the views' back.
    void ticksChanged(int first, int last);

private:
    QStringList columns_;
};

} // namespace kelvaro
