// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/places/place_selector.h"

#include "core/base/clock.h"
#include "core/jobs/place_choices.h"
#include "core/places/open_place_names.h"
#include "core/places/place_choice.h"
#include "core/places/places_document.h"
#include "core/places/places_list.h"
#include "core/places/startup_place.h"
#include "ui/base/message_service.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>

namespace kelvaro {

// The selector keeps references to every collaborator, so all of them must outlive it.
PlaceSelector::PlaceSelector(PlacesDocument& document, const PlacesList& list,
                             OpenPlaceNames& openPlaces, PlaceChoice& choice, const Clock& clock,
                             MessageService& messages, QWidget* parent)
    : QWidget(parent), document_(document), list_(list), openPlaces_(openPlaces), choice_(choice),
      clock_(clock), messages_(messages) {
    setObjectName(QStringLiteral("PlaceSelector"));
    usePlaceCB_ = new QCheckBox(QStringLiteral("Place Concerned"), this);
    usePlaceCB_->setObjectName(QStringLiteral("UsePlaceCB"));
    taskPlaceCombo_ = new QComboBox(this);
    taskPlaceCombo_->setObjectName(QStringLiteral("TaskPlaceCombo"));
    taskPlaceCombo_->setEditable(false);
    taskPlaceCombo_->setMinimumWidth(145);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(usePlaceCB_);
    layout->addWidget(taskPlaceCombo_, 1);

    // Only the user's own acts: selecting by program runs nothing by itself.
    connect(taskPlaceCombo_, &QComboBox::activated, this, &PlaceSelector::taskPlaceComboChange);
    // clicked, like activated, comes only from the user, so setChecked by program asks for no
    // rebuild.
    connect(usePlaceCB_, &QCheckBox::clicked, this, &PlaceSelector::usePlaceCBClick);
    // The choice follows whatever the selector shows, however it got there.
    connect(taskPlaceCombo_, &QComboBox::currentIndexChanged, this,
            [this] { choice_.current = currentPlace(); });
    // toggled also comes from changes made by program, so the choice's flag follows every change
    // of the box.
    connect(usePlaceCB_, &QCheckBox::toggled, this,
            [this](bool on) { choice_.placeConcerned = on; });
}

void PlaceSelector::fillTaskPlaceCombo() {
    taskPlaceCombo_->clear();
    for (const PlacesList::Row& row : list_.rows())
        taskPlaceCombo_->addItem(QString::fromStdString(row.caption));
    // addItem on an empty combo selects its first entry; this undoes that, so nothing is chosen
    // until the user picks a place.
    taskPlaceCombo_->setCurrentIndex(-1);
    // Written directly as well: when the index was already -1 (an empty list, say), no
    // currentIndexChanged reaches the lambda.
    choice_.current.clear();
}

// The shown entries and the selection go into PlaceChoices, which refills them from the list's
// captions; the combo is then rebuilt from its entries and selection.
void PlaceSelector::refillPlaceChoices() {
    PlaceChoices choices;
    std::vector<std::string> shown;
    for (int i = 0; i < taskPlaceCombo_->count(); ++i)
        shown.push_back(taskPlaceCombo_->itemText(i).toStdString());
    choices.replace(std::move(shown));
    // An index of -1 means nothing is selected, so PlaceChoices gets no selection then.
    if (taskPlaceCombo_->currentIndex() >= 0)
        choices.select(static_cast<std::size_t>(taskPlaceCombo_->currentIndex()));
    choices.refill(list_.captions());

    // Programmatic changes never count as the user's pick, so OpenPlaceNames stays as it is.
    taskPlaceCombo_->clear();
    for (const std::string& name : choices.entries())
        taskPlaceCombo_->addItem(QString::fromStdString(name));
    const auto selected = choices.selected();
    // setCurrentIndex emits currentIndexChanged but not activated: choice_.current follows through
    // the lambda, while OpenPlaceNames is left as it was.
    taskPlaceCombo_->setCurrentIndex(selected ? static_cast<int>(*selected) : -1);
}

void PlaceSelector::selectStartupPlace(const std::string& stored) {
    std::vector<std::string> entries;
    for (int i = 0; i < taskPlaceCombo_->count(); ++i)
        entries.push_back(taskPlaceCombo_->itemText(i).toStdString());
    const auto index = startupPlaceIndex(entries, stored);
    taskPlaceCombo_->setCurrentIndex(index ? static_cast<int>(*index) : -1);
    // Written explicitly because setCurrentIndex emits nothing when the index stays the same.
    choice_.current = currentPlace();
}

std::string PlaceSelector::currentPlace() const {
    return taskPlaceCombo_->currentIndex() < 0 ? std::string()
                                               : taskPlaceCombo_->currentText().toStdString();
}

bool PlaceSelector::usePlace() const {
    return usePlaceCB_->isChecked();
}

void PlaceSelector::setUsePlace(bool use) {
    usePlaceCB_->setChecked(use);
    // Also written here, because setChecked with the state the box already has emits no toggled.
    choice_.placeConcerned = use;
}

void PlaceSelector::taskPlaceComboChange() {
    choice_.current = currentPlace();
    // A place whose hours cannot be read stops the change before the job list is rebuilt.
    if (guarded(messages_, [&] { openPlaces_.recompute(document_, currentPlace(), clock_.now()); }))
        emit jobListToRebuild();
}

void PlaceSelector::usePlaceCBClick() {
    // clicked is emitted after the state has changed, so isChecked gives the new state.
    choice_.placeConcerned = usePlaceCB_->isChecked();
    emit jobListToRebuild();
}

} // namespace kelvaro
