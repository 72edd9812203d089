// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/places/places_editor.h"

#include "core/base/error.h"
#include "core/places/places_document.h"
#include "core/places/places_list.h"
#include "core/text/strings.h"

#include <algorithm>

namespace kelvaro {

PlacesEditor::PlacesEditor(PlacesDocument& document, PlacesList& list)
    : document_(document), list_(list) {
    // resetOpeningHours goes through setField, which marks the editor edited, so the flag is
    // cleared right after it.
    resetOpeningHours();
    modified_ = false;
}

void PlacesEditor::loadPlacesList() {
    list_.load(document_);
    // A freshly loaded list counts as unedited.
    clearModified();
}

void PlacesEditor::setName(const std::string& text) {
    // Only a real change marks the editor, so setting the same text again keeps it unmodified.
    if (name_ != text) {
        name_ = text;
        edited();
    }
}

void PlacesEditor::setComment(const std::string& text) {
    if (comment_ != text) {
        comment_ = text;
        edited();
    }
}

void PlacesEditor::setField(std::size_t index, int value) {
    // Clamped before the comparison, so -3 becomes 0; a bad index makes at() throw
    // std::out_of_range.
    value = std::clamp(value, 0, fieldMaximum(index));
    int& current = fields_.at(index);
    if (current != value) {
        current = value;
        edited();
    }
}

void PlacesEditor::edited() {
    modified_ = true;
    // Any edit withdraws an earlier refusal of an unnamed place, so the next choice tries to store
    // again.
    unnamedRefused_ = false;
}

void PlacesEditor::resetOpeningHours() {
    // The default for every day: open at 0:00 and close at 23:59.
    for (int day = 1; day <= 7; ++day) {
        setField(fieldIndex(day, 0), 0);
        setField(fieldIndex(day, 1), 0);
        setField(fieldIndex(day, 2), 23);
        setField(fieldIndex(day, 3), 59);
    }
}

void PlacesEditor::showOpeningHours(const XmlOpen& entry) {
    const int day = entry.day();
    // An entry naming no day from 1 to 7 is skipped, and that day's fields keep their values.
    if (day < 1 || day > 7)
        return;
    setField(fieldIndex(day, 0), entry.openHour());
    setField(fieldIndex(day, 1), entry.openMinute());
    setField(fieldIndex(day, 2), entry.closeHour());
    setField(fieldIndex(day, 3), entry.closeMinute());
}

void PlacesEditor::storeOpeningHours(const XmlOpen& entry) const {
    const int day = entry.day();
    if (day < 1 || day > 7)
        return;
    entry.setOpenHour(fields_[fieldIndex(day, 0)]);
    entry.setOpenMinute(fields_[fieldIndex(day, 1)]);
    entry.setCloseHour(fields_[fieldIndex(day, 2)]);
    entry.setCloseMinute(fields_[fieldIndex(day, 3)]);
}

bool PlacesEditor::storeModified() {
    if (!modified_)
        return false;
    // A name of only blanks is refused, and the flag lets showSelectedPlace treat a second choice
    // as giving up these edits.
    if (trimView(name_).empty()) {
        unnamedRefused_ = true;
        throw Error(unnamedEdits);
    }
    storeEditedPlace();
    // The callback runs only after a place was actually written.
    if (stored_)
        stored_();
    return true;
}

bool PlacesEditor::storePendingEdits() {
    // Fields that match the stored place again are dropped instead of being written back, because
    // a rewrite would move the place to the end of the document.
    if (modified_ && holdsStoredPlace()) {
        clearModified();
        return false;
    }
    return storeModified();
}

bool PlacesEditor::holdsStoredPlace() const {
    const auto row = list_.findCaption(name_);
    if (!row)
        return false;
    const XmlPlace place = list_[*row].place;
    if (place.comments() != comment_)
        return false;
    try {
        // Read as showing reads it: the first seven entries, each into the day it names.
        std::array<bool, 7> seen{};
        const XmlOpenList open = place.open();
        // Entries past the seventh are ignored, as showSelectedPlace reads only seven.
        for (std::size_t i = 0; i < std::min<std::size_t>(open.count(), 7); ++i) {
            const XmlOpen entry = open[i];
            const int day = entry.day();
            if (day < 1 || day > 7)
                continue;
            if (fields_[fieldIndex(day, 0)] != entry.openHour() ||
                fields_[fieldIndex(day, 1)] != entry.openMinute() ||
                fields_[fieldIndex(day, 2)] != entry.closeHour() ||
                fields_[fieldIndex(day, 3)] != entry.closeMinute())
                return false;
            seen[static_cast<std::size_t>(day - 1)] = true;
        }
        // A day that no entry names cannot match what the editor shows for it.
        if (std::find(seen.begin(), seen.end(), false) != seen.end())
            return false;
    } catch (const Error&) {
        return false; // hours that cannot be read are not what the editor shows
    }
    // Read without giving the place an empty list of included places.
    std::vector<std::string> included;
    if (const XmlElement includes = place.element().firstChild("IncPlaces"); !includes.isNull())
        for (const XmlIncPlace& entry : XmlIncPlaces(includes).items())
            included.push_back(entry.name());
    // Order counts: the same names in another order count as a change.
    return included == included_;
}

void PlacesEditor::showSelectedPlace(std::optional<std::size_t> selectedRow) {
    // Choosing again after the refusal, with nothing changed since, is the user's answer.
    if (unnamedRefused_ && trimView(name_).empty())
        clearModified();
    // Edits to the previous place are stored before the fields are overwritten; an unnamed place
    // throws here, and the new choice is not shown.
    storeModified();
    if (selectedRow && *selectedRow < list_.size()) {
        const XmlPlace place = list_[*selectedRow].place;
        // These setters mark the editor modified whenever a value changes; holdsStoredPlace later
        // tells such a state apart from a real edit.
        setName(place.name());
        setComment(place.comments());
        try {
            const XmlOpenList open = place.open();
            // Only the days named by these entries are set; any other day keeps the previous
            // place's values.
            for (std::size_t i = 0; i < 7; ++i)
                showOpeningHours(open[i]);
        } catch (const Error& e) {
            // Which file and which place, so the user can mend the hours by hand.
            throw Error(document_.path().string() + ", place \"" + place.name() +
                        "\": " + e.what());
        }
        // The shown place's include names, in document order, replace the editor's list.
        included_.clear();
        for (const XmlIncPlace& entry : place.incPlaces().items())
            included_.push_back(entry.name());
    } else {
        setName(std::string());
        setComment(std::string());
        resetOpeningHours();
        included_.clear();
    }
}

void PlacesEditor::storeEditedPlace() {
    // An empty name writes nothing and discards the edits.
    if (trimView(name_).empty()) {
        clearModified();
        return;
    }
    const XmlTovinPlaces root = document_.root();
    XmlPlace place;
    // A place with the same caption is rewritten: its element is removed and a new one is appended
    // at the end of the root, while its row stays where it was.
    if (const auto row = list_.findCaption(name_)) {
        PlacesList::Row& existing = list_[*row];
        existing.note = comment_;
        root.element().removeChild(existing.place.element());
        place = root.add();
        existing.place = place;
    } else {
        place = root.add();
        list_.append(PlacesList::Row{name_, comment_, place});
    }
    place.setName(name_);
    place.setComments(comment_);
    for (int day = 1; day <= 7; ++day) {
        // Seven new Open entries, days 1 to 7 in order, so a stored place has each day exactly
        // once.
        const XmlOpen entry = place.open().add();
        entry.setDay(day);
        storeOpeningHours(entry);
    }
    for (const std::string& caption : included_)
        place.incPlaces().add().setName(caption);
    clearModified();
}

bool PlacesEditor::dropOnIncluded(std::optional<std::size_t> selectedRow) {
    if (!selectedRow || *selectedRow >= list_.size())
        return false;
    const std::string& caption = list_[*selectedRow].caption;
    // Exact comparison: a caption already in the list is not added twice.
    if (std::find(included_.begin(), included_.end(), caption) != included_.end())
        return false;
    included_.push_back(caption);
    edited();
    return true;
}

PlacesEditor::DeleteResult
PlacesEditor::deleteSelected(std::optional<std::size_t> selectedRow,
                             std::optional<std::size_t> selectedIncluded) {
    // Checked before either target, so even removing an included entry fails while only one place
    // remains.
    if (list_.size() <= 1)
        throw Error("There must be at least one place.");
    if (deleteTarget_ == DeleteTarget::IncludedList) {
        if (!selectedIncluded || *selectedIncluded >= included_.size())
            return DeleteResult::Nothing;
        included_.erase(included_.begin() + static_cast<std::ptrdiff_t>(*selectedIncluded));
        edited();
        return DeleteResult::IncludedEntryRemoved;
    }
    if (!selectedRow || *selectedRow >= list_.size())
        return DeleteResult::Nothing;
    // The rebuilt list clears the modified flag: what the editor holds is stored first.
    storePendingEdits();

    const XmlTovinPlaces root = document_.root();
    const XmlPlace deleted = list_[*selectedRow].place;
    const std::string name = deleted.name();
    root.element().removeChild(deleted.element());
    for (const XmlPlace& place : root.items()) {
        const XmlIncPlaces includes = place.incPlaces();
        for (const XmlIncPlace& entry : includes.items()) {
            // Each remaining place loses the first IncPlace entry with exactly the deleted name.
            if (entry.name() == name) {
                includes.element().removeChild(entry.element());
                break;
            }
        }
    }
    // The row goes first, then loadPlacesList rebuilds the list from the document and clears the
    // modified flag.
    list_.remove(*selectedRow);
    loadPlacesList();
    return DeleteResult::PlaceDeleted;
}

} // namespace kelvaro
