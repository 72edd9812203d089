// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/lists/row_drop_zone.h"
#include "ui/lists/row_list_view.h"
#include "ui/places/places_model.h"

#include <QGroupBox>
#include <array>
#include <cstddef>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kelvaro {

class ClampingSpinBox;
class MessageService;
class PlacesEditor;
class PlacesList;

// The page "Setting Places": the places list on top, the editor of one place below. A view
// of the places list and the editor state of the core; each handler forwards to the core and
// then shows the new state.
class PlacesPage final : public QGroupBox {
    Q_OBJECT
public:
    // The format of a places-list row being dragged (its row index).
    static inline const QString& rowMimeType = PlacesModel::rowMimeType;

    PlacesPage(PlacesEditor& editor, PlacesList& list, MessageService& messages,
               QWidget* parent = nullptr);

    // Shows the places list and the editor as the core holds them now (after a load).
    void refresh();

    // The drag of a row normally runs Qt's drag loop; tests replace it to see what starts.
    void setDragRunner(RowListView::DragRunner runner);

    std::optional<std::size_t> selectedRow() const;

public slots:
    void placesEditViewClick();
    void placesEditViewKeyPress();
    void addPlaceBtnClick();
    void placeDelBtnClick();
    void placeUpdateBtnClick();

protected:
    void changeEvent(QEvent* event) override;
    // Leaving the page (another page, the window hidden) stores what the editor holds.
    void hideEvent(QHideEvent* event) override;

private:
    // Shows the place of the selected row after storing pending edits; when these cannot be
    // stored, says so and selects again the row that was shown, so the user stays on them.
    void showSelected(bool clearModified);
    void refreshList();
    void refreshEditor();
    void refreshModified();
    void placesEditViewReleased(bool onRow);
    void placeNameDragDrop();
    void includePlaceListViewDragDrop();
    void spinEdit1Change();

    PlacesEditor& editor_;
    PlacesList& list_;
    MessageService& messages_;
    bool refreshing_ = false;
    // The row whose place the editor was filled from last, while the list keeps its rows.
    std::optional<std::size_t> shownRow_;

    PlacesModel* model_ = nullptr;
    RowListView* placesEditView_ = nullptr;
    RowDropZone<QLineEdit>* placeName_ = nullptr;
    QLineEdit* placeComment_ = nullptr;
    std::array<ClampingSpinBox*, 28> spinEdits_{};
    RowDropZone<QListWidget>* includePlaceListView_ = nullptr;
    QPushButton* addPlaceBtn_ = nullptr;
    QPushButton* placeDelBtn_ = nullptr;
    QPushButton* placeUpdateBtn_ = nullptr;
};

} // namespace kelvaro
