// SPDX-License-Identifier: GPL-3.0-or-later
// The appointments store's side of the calendar sync: what the server has of each
// appointment, and the changes the sync makes, which the user's changes never mark as theirs.
#include "core/schedule/appointment_check.h"
#include "core/schedule/appointment_store.h"
#include "core/schedule/schedule_database.h"
#include "core/schedule/schedule_rows.h"

#include <algorithm>

namespace kelvaro {

namespace {

using detail::normalised;
using rows::deleteAppointment;
using rows::deleteSyncState;
using rows::replaceAppointment;
using rows::writeSyncState;
using rows::writeTombstone;

} // namespace

// Null when the uid has no sync state. The pointer goes into sync_, so it holds only until that
// entry is erased, as removeFromServer does.
const SyncState* AppointmentStore::syncState(std::string_view uid) const {
    const auto found = sync_.find(std::string(uid));
    return found == sync_.end() ? nullptr : &found->second;
}

// Scans every sync state in turn. An empty href matches none, so a state whose href was cleared is
// never found here. When no state has the href, the result is an empty uid.
std::string AppointmentStore::uidAt(std::string_view href) const {
    for (const auto& [uid, state] : sync_)
        if (!href.empty() && state.href == href)
            return uid;
    return {};
}

void AppointmentStore::storeFromServer(const Appointment& fromServer, const std::string& href,
                                       const std::string& etag) {
    // Validation runs before anything is written, so a server copy that checkAppointment refuses
    // throws with the database and memory unchanged. The row and its sync state are then written
    // in one write, and memory follows only after that write returns.
    requireWritable();
    const Appointment appointment = normalised(fromServer);
    checkAppointment(appointment);
    // Looked up before the write. It decides between replacing the entry in place and appending
    // it. A new appointment's index is its position: the size of appointments_ before the push.
    const bool known = find(appointment.uid) != nullptr;
    // The false marks this copy as in step with the server. markSent's state can instead be true
    // while a newer local change still waits to go out.
    const SyncState state{href, etag, false};
    write([&](ScheduleDatabase& database) { replaceAppointment(database, appointment, state); });
    if (known) {
        replaceInMemory(appointment);
    } else {
        index_.emplace(appointment.uid, appointments_.size());
        appointments_.push_back(appointment);
    }
    sync_[appointment.uid] = state;
    announce(ChangeOrigin::Server);
}

void AppointmentStore::markSent(std::string_view uid, const std::string& href,
                                const std::string& etag, const Appointment& sent,
                                const std::string& sentText) {
    requireWritable();
    // Without an appointment, only a tombstone with the new href and etag is kept, and no sync
    // state is written for the uid.
    const Appointment* current = find(uid);
    if (current == nullptr) {
        // Deleted here while it went out: the server's new copy is deleted at the next sync
        // instead of coming back.
        const SyncTombstone tombstone{href, etag};
        write([&](ScheduleDatabase& database) { writeTombstone(database, tombstone); });
        keepTombstone(tombstone);
        return;
    }
    // Changed here while it went out: the server has this version now, and the newer one
    // still waits to go out over it.
    const SyncState state{href, etag, !(*current == normalised(sent))};
    // An empty sentText leaves the stored source alone, and a text equal to it is not written
    // again.
    const bool newSource = !sentText.empty() && sentText != current->source;
    write([&](ScheduleDatabase& database) {
        writeSyncState(database, uid, state);
        if (newSource)
            database.prepare("UPDATE appointment SET source = ?2 WHERE uid = ?1")
                .bind(1, uid)
                .bind(2, sentText)
                .run();
    });
    // Memory is updated only after the database write has returned.
    sync_[std::string(uid)] = state;
    if (newSource) {
        appointments_[index_.at(std::string(uid))].source = sentText;
        // Only the kept source changed, so generation_ counts up but no announce follows.
        ++generation_;
    }
}

void AppointmentStore::removeFromServer(std::string_view uid) {
    requireWritable();
    // An unknown uid is no change: nothing is written and nothing is announced.
    const auto found = index_.find(std::string(uid));
    if (found == index_.end())
        return;
    write([&](ScheduleDatabase& database) {
        deleteAppointment(database, uid);
        deleteSyncState(database, uid);
    });
    // Memory loses the sync state and the appointment only after the database has lost both rows.
    sync_.erase(std::string(uid));
    eraseFromMemory(found->second);
    announce(ChangeOrigin::Server);
}

void AppointmentStore::detachFromServer(std::string_view uid) {
    requireWritable();
    // An unknown uid writes nothing. Otherwise the appointment stays, and its sync state becomes
    // an empty SyncState in the database and in memory, so uidAt no longer finds it by its old
    // href.
    if (find(uid) == nullptr)
        return;
    write([&](ScheduleDatabase& database) { writeSyncState(database, uid, SyncState{}); });
    sync_[std::string(uid)] = SyncState{};
}

void AppointmentStore::forgetTombstone(std::string_view href) {
    requireWritable();
    write([&](ScheduleDatabase& database) {
        // Every tombstone with that href goes, in the database and in memory alike.
        database.prepare("DELETE FROM sync_tombstone WHERE href = ?1").bind(1, href).run();
    });
    std::erase_if(tombstones_, [&](const SyncTombstone& t) { return t.href == href; });
}

void AppointmentStore::forgetServer() {
    requireWritable();
    write([](ScheduleDatabase& database) {
        // Appointments stay. Every sync row loses its href and etag and is marked dirty, and all
        // tombstones and sync values go; memory is then reset to match.
        database.exec("UPDATE sync_state SET href = '', etag = '', dirty = 1");
        database.exec("DELETE FROM sync_tombstone");
        database.exec("DELETE FROM sync_value");
    });
    for (auto& [uid, state] : sync_)
        state = SyncState{};
    tombstones_.clear();
    syncValues_.clear();
}

std::string AppointmentStore::syncValue(std::string_view name) const {
    const auto found = syncValues_.find(std::string(name));
    // An unset name reads as an empty string, the same as a name set to an empty value.
    return found == syncValues_.end() ? std::string() : found->second;
}

void AppointmentStore::setSyncValue(const std::string& name, const std::string& value) {
    requireWritable();
    write([&](ScheduleDatabase& database) {
        // An upsert: a name already present has its value replaced, so each name keeps one row.
        database
            .prepare("INSERT INTO sync_value (name, value) VALUES (?1, ?2) "
                     "ON CONFLICT (name) DO UPDATE SET value = excluded.value")
            .bind(1, name)
            .bind(2, value)
            .run();
    });
    syncValues_[name] = value;
}

} // namespace kelvaro
