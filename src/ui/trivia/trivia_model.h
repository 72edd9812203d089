#pragma once

#include <QAbstractListModel>
#include <QColor>

namespace kelvaro {

class TriviaList;

// The trivia list as Qt's views see it: one row per trivia, read straight from the list.
// A tick set in the view goes into the list at once.
class TriviaModel final : public QAbstractListModel {
    Q_OBJECT
public:
    // Odd rows are drawn on this colour, even rows on the view's own.
    static inline const QColor moneyGreen{0xC0, 0xDC, 0xC0};

    explicit TriviaModel(TriviaList& list, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // After the list changed behind the model's back (load, add, delete, move, commit).
    void refresh();

private:
    TriviaList& list_;
};

} // namespace kelvaro
