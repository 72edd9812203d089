// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/schedule/appointment.h"

#include <optional>
#include <string>
#include <vector>

namespace kelvaro {

class AppointmentStore;

// The user's answer when an act meets one occurrence of a series: meant for that occurrence
// alone, or for the whole series.
enum class OccurrenceChoice { Occurrence, Series };

// An exception of a series that a change of the series took away, because the series no
// longer has an occurrence for it.
struct RemovedException {
    // Where the user last saw it, on the user's clock: a deleted occurrence at the start it
    // had before the change, a moved one at its own start.
    LocalDateTime start;
    bool allDay = false; // said as a date alone
    bool moved = false;

    bool operator==(const RemovedException&) const = default;
};

// What a change of a series did beyond the series itself.
struct SeriesChange {
    std::string subject; // the series' subject after the change
    std::vector<RemovedException> removed;

    bool operator==(const SeriesChange&) const = default;
};

// Every rule of editing appointments on the schedule page, on top of the store: creating
// one, changing a single appointment or a series (its exceptions following it), and what
// opening, deleting and dragging an occurrence do. The page asks the user and shows dialogs;
// the editor does the rest.
//
// Times given to and taken from the editor are on the USER's clock, as occurrences are
// shown. The editor stores them on the appointment's own clock (an appointment of New York
// dragged in Berlin stays at New York's wall time); all-day appointments are never converted.
// A change the store refuses throws its Error, and the store is then as it was.
class AppointmentEditor final {
public:
    explicit AppointmentEditor(AppointmentStore& store);

    // The fields a new appointment's dialog starts with.
    static AppointmentFields newFields(const LocalDateTime& start, const LocalDateTime& end,
                                       bool allDay);
    // Adds an appointment, a series when `rule` is not empty; returns its UID. It is kept in
    // the system's zone (floating when that cannot be told), so another device shows it at
    // the moment the user meant.
    std::string create(const AppointmentFields& fields, const std::string& rule);

    // Whether acting on this occurrence needs the occurrence-or-series answer: it belongs to
    // a series that still recurs.
    bool needsChoice(const Occurrence& occurrence) const;

    // What the dialog shows when the occurrence is opened with this answer: the occurrence
    // as it is now, or its series (its first occurrence's times); nothing when it is gone.
    // A single appointment is always its own series.
    std::optional<AppointmentFields> fieldsToOpen(const Occurrence& occurrence,
                                                  OccurrenceChoice choice) const;
    // Whether the dialog of the occurrence opened with this answer offers the recurrence
    // pattern, and the rule it starts with: only the series itself has one.
    std::optional<std::string> ruleToOpen(const Occurrence& occurrence,
                                          OccurrenceChoice choice) const;
    // Stores what the dialog gave for the occurrence opened with this answer. For the series
    // (or a single appointment) see changeSeries; one occurrence gets its own fields and
    // keeps its place in the series. Nothing when the appointment is gone.
    SeriesChange storeOpened(const Occurrence& occurrence, OccurrenceChoice choice,
                             const AppointmentFields& fields, const std::string& rule);

    // Changes a single appointment or a whole series: its fields and its rule (empty: it no
    // longer recurs). When the series' start moves by some time, every exception's original
    // start moves by the same (a moved occurrence keeps its own new time); an exception the
    // changed series no longer gives an occurrence for is removed and returned, and all of
    // them are when it no longer recurs. Nothing when the UID is unknown.
    SeriesChange changeSeries(const std::string& uid, const AppointmentFields& fields,
                              const std::string& rule);

    // Deletes the occurrence (it stays deleted in its series) or the whole appointment.
    void deleteOccurrence(const Occurrence& occurrence, OccurrenceChoice choice);
    // A drag: the occurrence gets this start and end. One occurrence of a series moves alone
    // and the series stays; a single appointment moves.
    void moveOccurrence(const Occurrence& occurrence, const LocalDateTime& start,
                        const LocalDateTime& end);

private:
    AppointmentStore& store_;
};

// What the page tells the user about exceptions a change removed: "2 changed occurrences of
// "Standup" no longer fall on the series and were removed: Mon 12 Jan 2026 10:00, Tue 13 Jan
// 2026 11:00."; empty when nothing was removed.
std::string removedExceptionsText(const SeriesChange& change);

} // namespace kelvaro
