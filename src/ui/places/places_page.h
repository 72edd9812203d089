#pragma once

#include <QGroupBox>
#include <array>
#include <cstddef>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QMimeData;
class QPushButton;
class QTableWidget;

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
    static const QString rowMimeType;

    PlacesPage(PlacesEditor& editor, PlacesList& list, MessageService& messages,
               QWidget* parent = nullptr);

    // Shows the places list and the editor as the core holds them now (after a load).
    void refresh();

    // The drag of a row normally runs Qt's drag loop; tests replace it to see what starts.
    using DragRunner = std::function<void(QMimeData*)>;
    void setDragRunner(DragRunner runner) { dragRunner_ = std::move(runner); }

    std::optional<std::size_t> selectedRow() const;

public slots:
    void placesEditViewClick();
    void placesEditViewKeyPress();
    void addPlaceBtnClick();
    void placeDelBtnClick();
    void placeUpdateBtnClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refreshList();
    void refreshEditor();
    void refreshModified();
    void startRowDrag(int row);
    bool handleDrag(QWidget* target, QEvent* event);
    void spinEdit1Change();

    PlacesEditor& editor_;
    PlacesList& list_;
    MessageService& messages_;
    DragRunner dragRunner_;
    QPoint dragStart_;
    int dragRow_ = -1;
    bool refreshing_ = false;

    QTableWidget* placesEditView_ = nullptr;
    QLineEdit* placeName_ = nullptr;
    QLineEdit* placeComment_ = nullptr;
    std::array<ClampingSpinBox*, 28> spinEdits_{};
    QListWidget* includePlaceListView_ = nullptr;
    QPushButton* addPlaceBtn_ = nullptr;
    QPushButton* placeDelBtn_ = nullptr;
    QPushButton* placeUpdateBtn_ = nullptr;
};

} // namespace kelvaro
