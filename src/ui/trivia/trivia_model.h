// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/trivia/trivia_list.h"
#include "ui/lists/ticked_rows_model.h"

#include <string>
#include <string_view>
#include <vector>

namespace kelvaro {

// The trivia list as Qt's views see it: one row per trivia, read straight from the list,
// drawn by the ticked-rows rule. Edits made through the model (a tick, an add, a removal, a
// dropped row) change the list and tell the views row by row, so a selection stays on its
// row. A row is dragged as its index and may be dropped only on the list it came from.
class TriviaModel final : public TickedRowsModel {
    Q_OBJECT
public:
    static inline const QString rowMimeType = QStringLiteral("application/x-kelvaro-trivia-row");

    explicit TriviaModel(TriviaList& list, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;

    // The list's add rule; an added row is inserted at the end.
    AddOutcome add(std::string_view text);
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;
    // The drop rule: the row lands just before dropTarget, or last for -1.
    void moveRow(int from, int dropTarget);

    // After the list changed behind the model's back (a load, a commit): the rows that are
    // gone are removed and new ones inserted, so that rows kept by a commit keep their
    // selection; a list with nothing in common with the rows shown is reset.
    void refresh();

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;

protected:
    QString cellText(int row, int column) const override;
    bool isTicked(int row) const override;
    void storeTick(int row, bool ticked) override;

private:
    TriviaList& list_;
    // The captions the views were last told about, in their order: what the rows show and
    // what refresh() compares the list with. Views count and read rows from here, so they
    // never see a row before its signal nor after the signal that took it away.
    std::vector<std::string> shown_;
};

} // namespace kelvaro
