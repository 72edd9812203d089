// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/places/places_page.h"

#include "core/places/places_editor.h"
#include "core/places/places_list.h"
#include "ui/base/message_service.h"
#include "ui/lists/text_preview.h"
#include "ui/places/clamping_spin_box.h"

#include <QApplication>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

namespace kelvaro {

namespace {

constexpr std::array<int, 7> dayColumns{88, 176, 264, 352, 440, 536, 632};
constexpr std::array<int, 4> slotTops{316, 350, 388, 423};

QLabel* addLabel(QWidget* parent, const char* name, const QString& text, int left, int top) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->adjustSize();
    label->move(left, top);
    return label;
}

QString fromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

PlacesPage::PlacesPage(PlacesEditor& editor, PlacesList& list, MessageService& messages,
                       QWidget* parent)
    : QGroupBox(QStringLiteral("Setting Places"), parent), editor_(editor), list_(list),
      messages_(messages) {
    setObjectName(QStringLiteral("EditPlacesGroupBox"));

    model_ = new PlacesModel(list_, this);
    placesEditView_ = new RowListView(this);
    placesEditView_->setObjectName(QStringLiteral("PlacesEditView"));
    placesEditView_->setModel(model_);
    placesEditView_->setGeometry(4, 20, 729, 200);
    placesEditView_->setColumnWidth(0, 210);
    placesEditView_->setColumnWidth(1, 520);
    // The two columns fill the view but for the frame; a scroll bar for those pixels is noise.
    placesEditView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    placesEditView_->horizontalHeader()->setSectionsClickable(false);
    placesEditView_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    placesEditView_->verticalHeader()->setDefaultSectionSize(20);
    // A row is dragged with the right button onto the name or the included places; the
    // left button selects and shows.
    placesEditView_->setRowDragButton(Qt::RightButton);
    placesEditView_->setDefaultDropAction(Qt::CopyAction);
    connect(placesEditView_, &RowListView::released, this, &PlacesPage::placesEditViewReleased);
    connect(placesEditView_, &RowListView::returnPressed, this,
            &PlacesPage::placesEditViewKeyPress);
    connect(placesEditView_, &RowListView::entered, this,
            [this] { editor_.setDeleteTarget(PlacesEditor::DeleteTarget::PlacesList); });

    addLabel(this, "PlaceNameLabel", QStringLiteral("Name"), 24, 230);
    placeName_ = new RowDropZone<QLineEdit>(this);
    placeName_->setObjectName(QStringLiteral("PlaceName"));
    placeName_->setGeometry(24, 248, 137, 21);
    placeName_->acceptRows(rowMimeType, [this](int) { placeNameDragDrop(); });

    addLabel(this, "PlaceCommentLabel", QStringLiteral("Add-ons"), 192, 230);
    placeComment_ = new QLineEdit(this);
    placeComment_->setObjectName(QStringLiteral("PlaceComment"));
    placeComment_->setGeometry(192, 248, 513, 21);

    addLabel(this, "OpenLabel", QStringLiteral("Open"), 24, 333);
    addLabel(this, "CloseLabel", QStringLiteral("Close"), 16, 409);
    addLabel(this, "OpenHourLabel", QStringLiteral("Hr."), 64, 320);
    addLabel(this, "OpenMinuteLabel", QStringLiteral("Min."), 56, 352);
    addLabel(this, "CloseHourLabel", QStringLiteral("Hr."), 64, 392);
    addLabel(this, "CloseMinuteLabel", QStringLiteral("Min."), 56, 427);
    const char* dayLabels[7] = {"MonLabel", "TueLabel", "WensLabel", "ThuLabel",
                                "FriLabel", "SatLabel", "SunLabel"};
    const char* dayTexts[7] = {" Mon", " Tue", " Wed", " Thu", " Fri", " Sat", " Sun"};
    for (std::size_t d = 0; d < 7; ++d)
        addLabel(this, dayLabels[d], QLatin1String(dayTexts[d]), dayColumns[d], 292);

    for (std::size_t i = 0; i < spinEdits_.size(); ++i) {
        auto* spin = new ClampingSpinBox(this);
        spin->setObjectName(QStringLiteral("SpinEdit%1").arg(i + 1));
        spin->setRange(0, PlacesEditor::fieldMaximum(i));
        spin->setGeometry(dayColumns[i / 4], slotTops[i % 4], 49, 26);
        spin->setValue(editor_.field(i));
        connect(spin, &QSpinBox::valueChanged, this, [this, i](int value) {
            if (refreshing_)
                return;
            editor_.setField(i, value);
            spinEdit1Change();
        });
        // Text out of range ("25" for an hour) counts as the value it will be pulled to, at
        // once: the editor never holds a value the user typed past.
        connect(spin, &ClampingSpinBox::typedValueChanged, this, [this, i](int value) {
            if (refreshing_)
                return;
            editor_.setField(i, value);
            spinEdit1Change();
        });
        spinEdits_[i] = spin;
    }

    addLabel(this, "IncPlaceLabel", QStringLiteral("This Place Includes:"), 8, 486);
    addLabel(this, "Label2", QStringLiteral("(drag from the list "), 8, 504);
    addLabel(this, "Label3", QStringLiteral("above by right button)"), 8, 520);
    includePlaceListView_ = new RowDropZone<QListWidget>(this);
    includePlaceListView_->setObjectName(QStringLiteral("IncludePlaceListView"));
    includePlaceListView_->setGeometry(192, 470, 529, 73);
    includePlaceListView_->setSelectionMode(QAbstractItemView::SingleSelection);
    includePlaceListView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    includePlaceListView_->acceptRows(rowMimeType, [this](int) { includePlaceListViewDragDrop(); });

    addPlaceBtn_ = new QPushButton(QStringLiteral("Add"), this);
    addPlaceBtn_->setObjectName(QStringLiteral("AddPlaceBtn"));
    addPlaceBtn_->setGeometry(576, 552, 75, 25);
    placeDelBtn_ = new QPushButton(QStringLiteral("Delete"), this);
    placeDelBtn_->setObjectName(QStringLiteral("PlaceDelBtn"));
    placeDelBtn_->setGeometry(656, 552, 75, 25);
    // Its enabled state is the modified flag; it is never shown.
    placeUpdateBtn_ = new QPushButton(this);
    placeUpdateBtn_->setObjectName(QStringLiteral("PlaceUpdateBtn"));
    placeUpdateBtn_->setVisible(false);

    connect(placeName_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (refreshing_)
            return;
        editor_.setName(text.toStdString());
        spinEdit1Change();
    });
    connect(placeComment_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (refreshing_)
            return;
        editor_.setComment(text.toStdString());
        spinEdit1Change();
    });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now == includePlaceListView_)
            editor_.setDeleteTarget(PlacesEditor::DeleteTarget::IncludedList);
    });
    connect(addPlaceBtn_, &QPushButton::clicked, this, &PlacesPage::addPlaceBtnClick);
    connect(placeDelBtn_, &QPushButton::clicked, this, &PlacesPage::placeDelBtnClick);
    connect(placeUpdateBtn_, &QPushButton::clicked, this, &PlacesPage::placeUpdateBtnClick);
    // A save stores the editor's pending edits too, perhaps as a new row. The editor may
    // outlive the page, and the page the editor.
    editor_.setStoreListener([page = QPointer<PlacesPage>(this)] {
        if (page)
            page->refresh();
    });

    refresh();
}

std::optional<std::size_t> PlacesPage::selectedRow() const {
    const QModelIndexList rows = placesEditView_->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return std::nullopt;
    return static_cast<std::size_t>(rows.first().row());
}

void PlacesPage::refresh() {
    refreshList();
    refreshEditor();
}

void PlacesPage::refreshList() {
    model_->refresh();
}

void PlacesPage::setDragRunner(RowListView::DragRunner runner) {
    placesEditView_->setDragRunner(std::move(runner));
}

void PlacesPage::refreshEditor() {
    refreshing_ = true;
    const QString name = fromUtf8(editor_.name());
    if (placeName_->text() != name)
        placeName_->setText(name);
    // A note longer than the field holds is shown, not edited: the field would cut it at its
    // length, and the next edit would store the cut note.
    const std::string& note = editor_.comment();
    const bool tooLong = hasMoreCharactersThan(note, placeComment_->maxLength());
    const QString comment = tooLong ? textPreview(note, 1000) : fromUtf8(note);
    if (placeComment_->text() != comment)
        placeComment_->setText(comment);
    placeComment_->setReadOnly(tooLong);
    placeComment_->setToolTip(
        tooLong ? QStringLiteral("This note is too long to edit here; it is kept as it is.")
                : QString());
    for (std::size_t i = 0; i < spinEdits_.size(); ++i)
        spinEdits_[i]->setValue(editor_.field(i));
    QStringList included;
    for (const std::string& caption : editor_.included())
        included << fromUtf8(caption);
    QStringList shown;
    for (int i = 0; i < includePlaceListView_->count(); ++i)
        shown << includePlaceListView_->item(i)->text();
    if (shown != included) {
        includePlaceListView_->clear();
        includePlaceListView_->addItems(included);
    }
    refreshing_ = false;
    refreshModified();
}

void PlacesPage::refreshModified() {
    placeUpdateBtn_->setEnabled(editor_.modified());
}

void PlacesPage::spinEdit1Change() {
    refreshModified();
}

void PlacesPage::showSelected(bool clearModified) {
    const std::optional<std::size_t> row = selectedRow();
    const bool shown = guarded(messages_, [&] {
        editor_.showSelectedPlace(row);
        if (clearModified)
            editor_.clearModified();
    });
    if (!shown && editor_.pendingEditsRefused()) {
        placesEditView_->clearSelection();
        if (shownRow_ && *shownRow_ < list_.size())
            placesEditView_->selectRow(static_cast<int>(*shownRow_));
        else
            placesEditView_->setCurrentIndex({});
    } else {
        shownRow_ = row;
    }
    refresh();
}

void PlacesPage::placesEditViewClick() {
    showSelected(true);
}

void PlacesPage::placesEditViewKeyPress() {
    placesEditViewClick();
}

void PlacesPage::addPlaceBtnClick() {
    showSelected(false);
}

void PlacesPage::placeDelBtnClick() {
    guarded(messages_, [&] {
        std::optional<std::size_t> included;
        if (const auto items = includePlaceListView_->selectedItems(); !items.isEmpty())
            included = static_cast<std::size_t>(includePlaceListView_->row(items.first()));
        switch (editor_.deleteSelected(selectedRow(), included)) {
        case PlacesEditor::DeleteResult::IncludedEntryRemoved:
            includePlaceListView_->setFocus();
            break;
        case PlacesEditor::DeleteResult::PlaceDeleted:
            // The list was rebuilt: no row is selected any more.
            placesEditView_->clearSelection();
            placesEditView_->setCurrentIndex({});
            shownRow_.reset();
            break;
        case PlacesEditor::DeleteResult::Nothing:
            break;
        }
    });
    refresh();
}

void PlacesPage::placeUpdateBtnClick() {
    guarded(messages_, [&] { editor_.storeEditedPlace(); });
    refresh();
}

void PlacesPage::placesEditViewReleased(bool onRow) {
    // A click on empty space leaves no row selected and clears the editor.
    if (!onRow) {
        placesEditView_->clearSelection();
        placesEditView_->setCurrentIndex({});
    }
    placesEditViewClick();
}

void PlacesPage::placeNameDragDrop() {
    showSelected(true);
}

void PlacesPage::includePlaceListViewDragDrop() {
    // The entry comes from the selected row, which the right-button press selected.
    guarded(messages_, [&] { editor_.dropOnIncluded(selectedRow()); });
    refreshEditor();
}

void PlacesPage::hideEvent(QHideEvent* event) {
    QGroupBox::hideEvent(event);
    try {
        editor_.storePendingEdits();
    } catch (const std::exception& e) {
        // Said once the page switch is over, not from inside it; the edits stay in the editor.
        QMetaObject::invokeMethod(
            this, [this, text = QString::fromUtf8(e.what())] { messages_.showError(text); },
            Qt::QueuedConnection);
    }
    // A store shows itself through the editor's listener; the flag may have been cleared
    // without one.
    refreshModified();
}

void PlacesPage::changeEvent(QEvent* event) {
    QGroupBox::changeEvent(event);
    // The labels stand at fixed places; they take the width of their text in the font the
    // page gets from the window it is put in.
    if (event->type() == QEvent::FontChange)
        for (QLabel* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            label->adjustSize();
}

} // namespace kelvaro
