// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/places/xml_open.h"

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kelvaro {

class PlacesDocument;
class PlacesList;

// The state of the places editor and every rule of its page: one place shown at a time (name,
// note, four time fields per weekday, the included places), the modified flag and the
// delete target. Edits reach the document when the editor stores them: before it shows
// another place or deletes one, when the page is left and before the places are saved, so
// typed changes are never dropped; the page itself is a view of this state.
class PlacesEditor final {
public:
    static constexpr std::size_t fieldCount = 28;
    // Pending edits of a place without a name have nowhere to go.
    static constexpr const char* unnamedEdits =
        "The place being edited has no name, so its changes cannot be stored. Give it a name "
        "to keep them, or choose again to discard them";
    enum class DeleteTarget { PlacesList, IncludedList };
    enum class DeleteResult { Nothing, IncludedEntryRemoved, PlaceDeleted };

    PlacesEditor(PlacesDocument& document, PlacesList& list);

    // LoadPlacesList: rebuilds the places list from the document (parsing it on first use),
    // then clears the modified flag. A failed parse throws after the list has been emptied.
    void loadPlacesList();

    // ---- the editor content. Every change of the name, the note or a field sets the
    // modified flag; putting in the value a field already has changes nothing.
    const std::string& name() const { return name_; }
    void setName(const std::string& text);
    const std::string& comment() const { return comment_; }
    void setComment(const std::string& text);

    // Field i (0..27) is SpinEdit(i + 1): day d (1 = Monday) uses fields 4(d-1) to 4(d-1)+3 for
    // open hour, open minute, close hour, close minute. A value outside 0..fieldMaximum(i)
    // is pulled to the nearer limit.
    int field(std::size_t index) const { return fields_.at(index); }
    void setField(std::size_t index, int value);
    static int fieldMaximum(std::size_t index) { return index % 2 == 0 ? 23 : 59; }
    static std::size_t fieldIndex(int day, int slot) {
        return static_cast<std::size_t>(4 * (day - 1) + slot);
    }

    const std::vector<std::string>& included() const { return included_; }

    bool modified() const { return modified_; }
    void clearModified() {
        modified_ = false;
        unnamedRefused_ = false;
    }

    DeleteTarget deleteTarget() const { return deleteTarget_; }
    void setDeleteTarget(DeleteTarget target) { deleteTarget_ = target; }

    // ---- operations

    // Stores pending edits (storePendingEdits), then shows the place of the selected row, or
    // clears the editor when no row is selected. An unreadable opening-hours entry stops the
    // filling with an error; pending edits that cannot be stored stop it before it starts.
    void showSelectedPlace(std::optional<std::size_t> selectedRow);
    // Edits made since the place was shown or stored go into the document as storeEditedPlace
    // writes them (under the name in the editor, whatever row is selected now); returns
    // whether anything was stored. When the editor holds exactly what the document has under
    // that name (a place shown again by Add sets the flag), nothing is stored and the place
    // keeps its element and its position in the file. Edits of a place with a blank name
    // cannot be stored: they are kept and Error(unnamedEdits) is thrown; choosing a place
    // again (showSelectedPlace) with nothing changed since then discards them, as the
    // message says.
    bool storePendingEdits();
    // Whether the last attempt to store refused edits of a place without a name, with nothing
    // changed since.
    bool pendingEditsRefused() const { return unnamedRefused_; }
    // Called after storePendingEdits stored, so that a view of the places list shows a row the
    // store added while it was not the one asking (a save).
    void setStoreListener(std::function<void()> listener) { stored_ = std::move(listener); }
    // Writes the editor into the document under its name: the place of the first row with
    // exactly that caption is replaced by a new element at the end of the document (the row
    // keeps its position), or a new row and place are appended. A blank name stores nothing.
    // Clears the modified flag either way.
    void storeEditedPlace();
    // One entry into the fields of the weekday its Day names (other Day values set nothing).
    void showOpeningHours(const XmlOpen& entry);
    // One entry's four times from the fields of the weekday its Day names.
    void storeOpeningHours(const XmlOpen& entry) const;
    // Every day 0:00 to 23:59.
    void resetOpeningHours();

    // The places list's row dropped on the included list: added once (exact comparison).
    // Returns whether it was added.
    bool dropOnIncluded(std::optional<std::size_t> selectedRow);

    // Delete: throws Error("There must be at least one place.") when one place or none is
    // left, whatever the target. With the included list as target, removes its selected
    // entry; otherwise stores pending edits first (the rebuilt list starts afresh), deletes
    // the selected place, takes its name out of the other places' included lists (the first
    // entry of each) and rebuilds the list.
    DeleteResult deleteSelected(std::optional<std::size_t> selectedRow,
                                std::optional<std::size_t> selectedIncluded);

private:
    // The user (or the filling) changed the editor.
    void edited();
    // Whether the document's place of the editor's name holds what the editor shows.
    bool holdsStoredPlace() const;
    // storePendingEdits without that comparison: what showing another place does.
    bool storeModified();

    PlacesDocument& document_;
    PlacesList& list_;
    std::string name_;
    std::string comment_;
    std::array<int, fieldCount> fields_{};
    std::vector<std::string> included_;
    bool modified_ = false;
    // Pending edits of a nameless place were refused once, and nothing changed since.
    bool unnamedRefused_ = false;
    std::function<void()> stored_;
    DeleteTarget deleteTarget_ = DeleteTarget::PlacesList;
};

} // namespace kelvaro
