// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>
#include <string>

class QCheckBox;
class QComboBox;

namespace kelvaro {

class Clock;
class MessageService;
class OpenPlaceNames;
struct PlaceChoice;
class PlacesDocument;
class PlacesList;

// The current place on the Jobs page: the selector TaskPlaceCombo and the check box
// UsePlaceCB "Place Concerned". Picking a place recomputes OpenPlaceNames for that place and
// the moment of the pick; both controls then ask for the job list to be rebuilt.
class PlaceSelector final : public QWidget {
    Q_OBJECT
public:
    // The choice is kept in `choice`, which the controls follow and write into.
    PlaceSelector(PlacesDocument& document, const PlacesList& list, OpenPlaceNames& openPlaces,
                  PlaceChoice& choice, const Clock& clock, MessageService& messages,
                  QWidget* parent = nullptr);

    // FillTaskPlaceCombo: the captions of the places list, in row order.
    void fillTaskPlaceCombo();
    // RefillPlaceChoices on entering the Jobs page: the places list's captions anew, keeping
    // the chosen name; the current place does not count as changed (nothing is recomputed).
    void refillPlaceChoices();
    // The start-up choice for the stored "curPlace" (no recomputation by itself).
    void selectStartupPlace(const std::string& stored);
    // The text of the selected entry, "" when none is selected.
    std::string currentPlace() const;

    bool usePlace() const;
    // Shows the choice's flag; setting it by program rebuilds nothing.
    void setUsePlace(bool use);

public slots:
    // Recomputes OpenPlaceNames for the selected entry and now, then asks for the job list
    // (the start-up runs it once after selecting the stored place).
    void taskPlaceComboChange();
    void usePlaceCBClick();

signals:
    // RebuildJobList.
    void jobListToRebuild();

private:
    PlacesDocument& document_;
    const PlacesList& list_;
    OpenPlaceNames& openPlaces_;
    PlaceChoice& choice_;
    const Clock& clock_;
    MessageService& messages_;
    QComboBox* taskPlaceCombo_ = nullptr;
    QCheckBox* usePlaceCB_ = nullptr;
};

} // namespace kelvaro
