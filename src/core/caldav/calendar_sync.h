// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/clock.h"
#include "core/caldav/http_steps.h"
#include "core/schedule/appointment_store.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvaro {

// One of ours that the server would not store or failed on, and why ("400 Bad Request",
// "500 Internal Server Error: Server got itself in trouble"). It stays queued here and is
// offered again after a wait that doubles at each refusal (1, 2, 4 ... minutes, at most an
// hour); a change of the user's to it is offered at the next sync.
struct RefusedAppointment {
    std::string uid;     // empty for a deletion
    std::string subject; // for a deletion, the name of the resource on the server
    std::string status;
    bool deletion = false;

    bool operator==(const RefusedAppointment&) const = default;
};

// What one sync did, for the tray's tooltip and the tests.
struct SyncReport {
    std::size_t received = 0;     // the server's new or changed appointments stored here
    std::size_t removedHere = 0;  // deleted on the server, so here too
    std::size_t sent = 0;         // ours written to the server
    std::size_t removedThere = 0; // deleted here, so on the server too
    std::size_t conflicts = 0;    // changed on both sides: both kept
    // Resources of the server first met in this sync (or changed since) that cannot be read
    // as appointments; they are left alone on both sides, and not named again while they
    // stay as they are.
    std::vector<std::string> unreadable;
    // Ours that the server would not take, in this sync or when last offered; they stay
    // here, queued.
    std::vector<RefusedAppointment> refused;
    // How long until the first of them may be offered again; nothing when none waits.
    std::optional<std::chrono::minutes> retryIn;

    bool operator==(const SyncReport&) const = default;
};

// What a conflict copy's subject gets, so the user sees which of the two is ours.
inline constexpr std::string_view conflictSuffix = " (conflict)";

// One two-way sync of the store with the calendar collection at the URL (or found from it):
// the server's changes are fetched and stored first, then our queued changes and deletions
// go out, each guarded by its ETag. When an appointment changed on both sides, the
// server's version is stored as it is and ours is kept as a new appointment whose subject
// ends in conflictSuffix, which goes out too. One appointment the server refuses or fails on
// never holds back the others (see RefusedAppointment). Every step is committed in the store
// as it is done, so a sync cut off by the network (TransportError) or refused by the server
// as a whole (Error) loses nothing: what was not sent is still queued for the next one.
// `now` stamps the iCalendar written and times the waits.
// The sync goes step by step (see HttpSteps): the store, which must outlive the steps, is
// read and changed only while a step runs, and the user may change it between two; such a
// change is never lost nor undone, and goes out at this sync or the next.
HttpSteps<SyncReport> syncCalendar(AppointmentStore& store, std::string collectionUrl,
                                   LocalDateTime now);

} // namespace kelvaro
