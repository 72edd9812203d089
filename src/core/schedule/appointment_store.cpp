// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/schedule/appointment_store.h"

#include "core/base/error.h"
#include "core/schedule/appointment_check.h"
#include "core/schedule/recurrence.h"
#include "core/schedule/schedule_database.h"
#include "core/schedule/schedule_rows.h"
#include "core/schedule/schedule_schema.h"
#include "core/schedule/schedule_time.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <unordered_set>

namespace kelvaro {

namespace {

namespace fs = std::filesystem;
using detail::describe;
using detail::normalised;
using rows::deleteAppointment;
using rows::deleteSyncState;
using rows::fieldsIn;
using rows::momentIn;
using rows::replaceAppointment;
using rows::writeSyncState;
using rows::writeTombstone;
using schema::applicationId;
using schema::migrations;

using scheduleTime::formatMinute;

// Wraps the path's text in double quotes so that every message in this file names the file or
// folder the same way.
std::string quoted(const fs::path& path) {
    return "\"" + path.string() + "\"";
}

} // namespace

// The folder is made absolute once, here, so that fileLost, cannotWrite and the write check in
// load test the same folder later, whatever the working directory is by then. The error code is
// not looked at.
AppointmentStore::AppointmentStore(fs::path file) : file_(std::move(file)) {
    std::error_code error;
    folder_ = fs::absolute(file_, error).parent_path().lexically_normal();
}

AppointmentStore::~AppointmentStore() = default;

// The pointer points into appointments_. Any later add, import or remove can reallocate or shift
// that vector, so callers must not keep it across a change.
const Appointment* AppointmentStore::find(std::string_view uid) const {
    const auto found = index_.find(std::string(uid));
    return found == index_.end() ? nullptr : &appointments_[found->second];
}

// Drops the connection so that nothing in this run writes the file. It keeps the message for
// failure() and throws it. Every caller is in load, and each one has already cleared or not yet
// filled the appointments.
void AppointmentStore::failLoad(const std::string& reason) {
    state_ = State::ReadOnly;
    database_.reset();
    failure_ = "Cannot read file " + quoted(file_) + ". " + reason +
               " The file is left as it is; appointments cannot be added or changed until it "
               "loads.";
    throw Error(failure_);
}

// Resets every member first, so a failed load never mixes in what an earlier load read. The steps
// run in a fixed order: probe read-only, migrate, read, open for changes, check the folder. Each
// step can end the load as ReadOnly with an Error.
void AppointmentStore::load() {
    database_.reset();
    appointments_.clear();
    index_.clear();
    sync_.clear();
    tombstones_.clear();
    syncValues_.clear();
    failure_.clear();
    state_ = State::NotLoaded;

    std::error_code error;
    // A dangling symlink, or a status that fails for another reason, counts as existing. Such a
    // file takes the read-only path and gets reported there, rather than being created over.
    const bool exists = fs::symlink_status(file_, error).type() != fs::file_type::not_found;
    std::unique_ptr<ScheduleDatabase> database;
    int version = 0;
    try {
        if (!exists) {
            // A new file keeps version 0, so the migration below runs every step from the first.
            database = std::make_unique<ScheduleDatabase>(file_, SQLITE_OPEN_READWRITE |
                                                                     SQLITE_OPEN_CREATE);
        } else {
            // Everything is checked through a read-only connection first: a file that turns
            // out not to be ours must not get so much as a journal beside it.
            database = std::make_unique<ScheduleDatabase>(file_, SQLITE_OPEN_READONLY);
            try {
                version = static_cast<int>(database->pragma("PRAGMA user_version"));
            } catch (const SqliteError& e) {
                // Our own write was cut off by a crash: only a writing connection can roll
                // its journal back, as SQLite does on the next open.
                if (e.code() != SQLITE_READONLY_ROLLBACK)
                    throw;
                // Reopening for writing lets SQLite play the journal back. The version is then
                // read again from the repaired file.
                database = std::make_unique<ScheduleDatabase>(file_, SQLITE_OPEN_READWRITE);
                version = static_cast<int>(database->pragma("PRAGMA user_version"));
            }
            // quick_check gives "ok" as its first row when nothing is wrong. Otherwise the first
            // row is the first problem found, and that text is quoted in the message.
            ScheduleStatement check = database->prepare("PRAGMA quick_check");
            const std::string verdict = check.step() ? check.text(0) : std::string("no answer");
            if (verdict != "ok")
                failLoad("It is damaged (" + verdict + ").");
            const auto id = database->pragma("PRAGMA application_id");
            const auto tables = database->pragma("SELECT count(*) FROM sqlite_master");
            // An application_id of 0 is accepted. A version of 0 is ours only while the file has
            // no tables, for example a new or zero-length database. Any tables under version 0
            // mean another program's file.
            if ((id != 0 && id != applicationId) || (version == 0 && tables != 0))
                failLoad("It is a database of another kind, not appointments.");
            if (version > schemaVersion)
                failLoad("It was written by a newer version of Kelvaro (schema " +
                         std::to_string(version) + "; this version reads up to " +
                         std::to_string(schemaVersion) + ").");
            if (version < 0)
                failLoad("Its schema version " + std::to_string(version) + " is not one of ours.");
        }
    } catch (const SqliteError& e) {
        // Nothing existed, so there is no file to protect. The store stays empty and read-only,
        // with its own "Cannot create" message instead of failLoad's.
        if (!exists) {
            state_ = State::ReadOnly;
            failure_ = "Cannot create file " + quoted(file_) + ". " + e.what() +
                       ". Appointments cannot be added until it can be created.";
            throw Error(failure_);
        }
        const bool foreign = e.code() == SQLITE_NOTADB;
        // Extended result codes keep the primary code in their low byte. For example, 267 & 0xff
        // is 11, which is SQLITE_CORRUPT, so every corruption variant gets the "damaged" wording.
        const bool damaged = (e.code() & 0xff) == SQLITE_CORRUPT;
        failLoad(foreign   ? std::string("It is not a SQLite database.")
                 : damaged ? "It is damaged (" + std::string(e.what()) + ")."
                           : std::string(e.what()) + ".");
    }

    // The migration needs a read-write connection, which replaces the probing one. For example,
    // version 1 runs migrations[1] and migrations[2] to reach 3. All steps share one transaction,
    // committed only after the last.
    try {
        if (version < schemaVersion) {
            database = std::make_unique<ScheduleDatabase>(file_, SQLITE_OPEN_READWRITE);
            Transaction transaction(*database);
            for (int step = version; step < schemaVersion; ++step)
                database->exec(migrations[static_cast<std::size_t>(step)]);
            transaction.commit();
        }
    } catch (const SqliteError& e) {
        failLoad(std::string("Its schema could not be brought up to date: ") + e.what() + ".");
    }

    // readAll goes through whichever connection is current: the read-only probe, the rollback
    // connection or the migration connection. The connection for changes is opened only after
    // reading has succeeded.
    try {
        readAll(*database);
    } catch (const RowError& e) {
        appointments_.clear();
        index_.clear();
        failLoad(std::string(e.what()) + ".");
    } catch (const SqliteError& e) {
        appointments_.clear();
        index_.clear();
        failLoad(std::string(e.what()) + ".");
    }

    // If this throws, the appointments just read stay visible but the store is ReadOnly. In that
    // case generation_ and dataVersion_ are not updated.
    openForChanges();
    state_ = State::Loaded;
    // Sets the baseline that reloadIfChangedElsewhere compares against. data_version moves only
    // when another connection commits.
    ++generation_;
    dataVersion_ = database_->pragma("PRAGMA data_version");
    // A folder that may not be written refuses the journal of every change: said once here
    // in its own words, rather than as a read-only database at each change.
    if (::access(folder_.c_str(), W_OK) != 0) {
        const std::string reason = std::strerror(errno);
        database_.reset();
        state_ = State::ReadOnly;
        failure_ = "Cannot write file " + quoted(file_) + ". Its folder " + quoted(folder_) +
                   " may not be written (" + reason +
                   "). The appointments are shown but cannot be changed.";
        throw Error(failure_);
    }
}

// Reads everything into locals and moves it into the members only at the end. A RowError or
// SqliteError partway leaves the members untouched. Masters are read first because the exception
// rows are looked up by their UID.
void AppointmentStore::readAll(ScheduleDatabase& database) {
    std::vector<Appointment> read;
    std::unordered_map<std::string, std::size_t> index;
    ScheduleStatement masters = database.prepare(
        "SELECT uid, subject, location, label, start_time, end_time, all_day, show_time_as, "
        "reminder, reminder_minutes, message, rrule, time_zone, zone_definition, source "
        "FROM appointment ORDER BY rowid");
    while (masters.step()) {
        Appointment appointment;
        appointment.uid = masters.text(0);
        // fieldsIn reads columns 1 through 10 of the SELECT above. That column order and the
        // indices 11 to 14 below must stay in step with the query text.
        static_cast<AppointmentFields&>(appointment) = fieldsIn(masters, 1, appointment.uid);
        appointment.rule = masters.text(11);
        appointment.timeZone = masters.text(12);
        appointment.zoneDefinition = masters.text(13);
        appointment.source = masters.text(14);
        // emplace keeps the first position if a UID came twice. Exceptions would then attach to
        // the first of them.
        index.emplace(appointment.uid, read.size());
        read.push_back(std::move(appointment));
    }
    // An exception row whose UID has no master row ends the load with a RowError instead of being
    // dropped.
    const auto owner = [&](const std::string& uid) -> Appointment& {
        const auto found = index.find(uid);
        if (found == index.end())
            throw RowError("An exception belongs to the appointment \"" + uid +
                           "\", which is not there");
        return read[found->second];
    };
    ScheduleStatement deleted =
        database.prepare("SELECT uid, original_start FROM deleted_occurrence ORDER BY rowid");
    while (deleted.step()) {
        const std::string uid = deleted.text(0);
        owner(uid).deletedOccurrences.push_back(momentIn(deleted, 1, uid, "exception"));
    }
    ScheduleStatement moved = database.prepare(
        "SELECT uid, original_start, subject, location, label, start_time, end_time, all_day, "
        "show_time_as, reminder, reminder_minutes, message FROM moved_occurrence ORDER BY rowid");
    while (moved.step()) {
        const std::string uid = moved.text(0);
        owner(uid).movedOccurrences.push_back(
            MovedOccurrence{momentIn(moved, 1, uid, "exception"), fieldsIn(moved, 2, uid)});
    }
    std::unordered_map<std::string, SyncState> sync;
    ScheduleStatement states = database.prepare("SELECT uid, href, etag, dirty FROM sync_state");
    // Sync rows for appointments that are not there are dropped, not kept.
    while (states.step())
        if (index.contains(states.text(0)))
            sync[states.text(0)] =
                SyncState{states.text(1), states.text(2), states.integer(3) != 0};
    // An appointment the sync has never seen is waiting to go out.
    for (const Appointment& appointment : read)
        sync.try_emplace(appointment.uid);
    std::vector<SyncTombstone> tombstones;
    ScheduleStatement dead =
        database.prepare("SELECT href, etag FROM sync_tombstone ORDER BY rowid");
    while (dead.step())
        tombstones.push_back(SyncTombstone{dead.text(0), dead.text(1)});
    std::unordered_map<std::string, std::string> values;
    ScheduleStatement named = database.prepare("SELECT name, value FROM sync_value");
    while (named.step())
        values[named.text(0)] = named.text(1);

    appointments_ = std::move(read);
    index_ = std::move(index);
    sync_ = std::move(sync);
    tombstones_ = std::move(tombstones);
    syncValues_ = std::move(values);
}

AppointmentStore::ListenerId
AppointmentStore::addChangeListener(std::function<void(ChangeOrigin)> listener) {
    // Ids start at 1 and only grow, so a removed listener's id is never handed out again.
    const ListenerId id = nextListener_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
}

void AppointmentStore::removeChangeListener(ListenerId id) {
    // Removing an id that is unknown or already removed does nothing.
    std::erase_if(listeners_, [&](const auto& entry) { return entry.first == id; });
}

// Takes data_version again so the next comparison in reloadIfChangedElsewhere starts from this
// moment. Listeners run in the order they were added.
void AppointmentStore::announce(ChangeOrigin origin) {
    ++generation_;
    if (database_)
        dataVersion_ = database_->pragma("PRAGMA data_version");
    for (const auto& [id, listener] : listeners_)
        listener(origin);
}

bool AppointmentStore::reloadIfChangedElsewhere() {
    if (!database_)
        return false;
    std::int64_t version = 0;
    try {
        version = database_->pragma("PRAGMA data_version");
    } catch (const SqliteError&) {
        return false;
    }
    if (version == dataVersion_)
        return false;
    // When the reload fails, the store has already been emptied or made read-only. Listeners still
    // hear Reload before the Error goes on to the caller.
    try {
        load();
    } catch (const Error&) {
        announce(ChangeOrigin::Reload);
        throw;
    }
    announce(ChangeOrigin::Reload);
    return true;
}

// Every public change calls this before doing anything. The message tells apart a store never
// loaded from one whose load failed.
void AppointmentStore::requireWritable() const {
    if (state_ == State::Loaded)
        return;
    throw Error("The appointments cannot be changed: " + quoted(file_) +
                (state_ == State::NotLoaded ? " is not loaded yet." : " did not load."));
}

// True when the connection reports hasMoved, or when folder_ cannot be stat'ed or is no longer a
// directory.
bool AppointmentStore::fileLost() const {
    struct stat status {};
    return (database_ && database_->hasMoved()) || ::stat(folder_.c_str(), &status) != 0 ||
           !S_ISDIR(status.st_mode);
}

// The checks go from the most specific cause to the least: the folder is gone, the file moved, the
// folder may not be written. Only when none applies is SQLite's own reason used. It always throws.
void AppointmentStore::cannotWrite(const std::string& reason) const {
    const std::string file = "Cannot write file " + quoted(file_) + ". ";
    struct stat status {};
    if (::stat(folder_.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        throw Error(file + "Its folder " + quoted(folder_) +
                    " is gone: it was deleted or moved while Kelvaro runs.");
    if (database_ && database_->hasMoved())
        throw Error(file + "It was deleted or moved while Kelvaro runs.");
    if (::access(folder_.c_str(), W_OK) != 0)
        throw Error(file + "Its folder " + quoted(folder_) + " may not be written (" +
                    std::strerror(errno) + ").");
    throw Error(file + reason + ".");
}

// The write comes before the in-memory update. If the write throws, the vector, the index and the
// sync map stay as they were. A new appointment starts dirty with no href, so it goes out at the
// next sync.
std::string AppointmentStore::add(Appointment appointment) {
    requireWritable();
    appointment = normalised(std::move(appointment));
    if (appointment.uid.empty())
        appointment.uid = newAppointmentUid();
    checkAppointment(appointment);
    if (find(appointment.uid) != nullptr)
        throw Error("An appointment with the UID \"" + appointment.uid + "\" exists already");
    write([&](ScheduleDatabase& database) {
        replaceAppointment(database, appointment, SyncState{});
    });
    index_.emplace(appointment.uid, appointments_.size());
    appointments_.push_back(appointment);
    sync_[appointment.uid] = SyncState{};
    announce(ChangeOrigin::User);
    return appointment.uid;
}

// Copies the current sync state and marks it dirty. That state is written in the same transaction
// as the appointment, and memory is updated only after the write succeeds.
void AppointmentStore::change(const Appointment& changed) {
    requireWritable();
    const Appointment appointment = normalised(changed);
    checkAppointment(appointment);
    if (find(appointment.uid) == nullptr)
        throw Error("There is no appointment with the UID \"" + appointment.uid + "\"");
    SyncState state = sync_[appointment.uid];
    state.dirty = true;
    write([&](ScheduleDatabase& database) { replaceAppointment(database, appointment, state); });
    replaceInMemory(appointment);
    sync_[appointment.uid] = state;
    announce(ChangeOrigin::User);
}

// index_.at throws for an unknown UID. Callers check with find before calling this.
void AppointmentStore::replaceInMemory(const Appointment& appointment) {
    appointments_[index_.at(appointment.uid)] = appointment;
}

// Only a SqliteError leads to the retry or to cannotWrite. Anything else thrown by `work` passes
// straight through. Since cannotWrite always throws, this returns only after a commit.
void AppointmentStore::write(const std::function<void(ScheduleDatabase&)>& work) {
    const auto attempt = [&] {
        Transaction transaction(*database_);
        work(*database_);
        transaction.commit();
    };
    std::string reason;
    try {
        attempt();
        return;
    } catch (const SqliteError& e) {
        reason = e.what();
    }
    // The change is not lost with the folder: once the folder is back, it goes into the new
    // file.
    if (fileLost() && lostFile_ && lostFile_() && state_ == State::Loaded && !fileLost()) {
        try {
            attempt();
            return;
        } catch (const SqliteError& e) {
            reason = e.what();
        }
    }
    cannotWrite(reason);
}

// Runs only while Loaded with a connection whose file has moved. In every other case it returns
// and changes nothing.
void AppointmentStore::restoreFile() {
    if (state_ != State::Loaded || !database_ || !database_->hasMoved())
        return;
    // Beside the file, under the name every start clears away should this be cut short.
    const fs::path copy = file_.parent_path() / ("." + file_.filename().string() + "." +
                                                 std::to_string(::getpid()) + ".0.tmp");
    std::error_code ignored;
    // Clears a leftover of the same name first, so the copy starts from nothing.
    fs::remove(copy, ignored);
    try {
        database_->copyInto(copy);
    } catch (const SqliteError& e) {
        fs::remove(copy, ignored);
        cannotWrite(e.what());
    }
    // A journal beside the path belongs to no file of ours now, and would be played into it.
    fs::remove(fs::path(file_.native() + "-journal"), ignored);
    // The copy is written beside the file first and then renamed onto the path, so the path holds
    // either nothing or the whole copy. A failed rename removes the copy and throws.
    std::error_code renamed;
    fs::rename(copy, file_, renamed);
    if (renamed) {
        fs::remove(copy, ignored);
        cannotWrite(renamed.message());
    }
    // Swaps the connection that still reads the moved file for one on the new file at the path.
    openForChanges();
}

// SQLite opens a write-protected file read-only even when read-write is asked for. readOnly()
// catches that, so the problem is reported here instead of at the first change.
void AppointmentStore::openForChanges() {
    try {
        database_ = std::make_unique<ScheduleDatabase>(file_, SQLITE_OPEN_READWRITE);
        if (database_->readOnly())
            throw SqliteError(SQLITE_READONLY, "attempt to write a readonly database");
    } catch (const SqliteError& e) {
        database_.reset();
        state_ = State::ReadOnly;
        failure_ = "Cannot write file " + quoted(file_) + ". " + e.what() +
                   ". The appointments are shown but cannot be changed.";
        throw Error(failure_);
    }
}

// Keeps at most one tombstone per href, the latest one, at the end of the list.
void AppointmentStore::keepTombstone(const SyncTombstone& tombstone) {
    std::erase_if(tombstones_, [&](const SyncTombstone& t) { return t.href == tombstone.href; });
    tombstones_.push_back(tombstone);
}

// An unknown UID returns without writing or announcing. A tombstone is written only for an
// appointment the server has, that is, one with a non-empty href.
void AppointmentStore::remove(std::string_view uid) {
    requireWritable();
    const auto found = index_.find(std::string(uid));
    if (found == index_.end())
        return;
    const SyncState state = sync_[std::string(uid)];
    const bool onServer = !state.href.empty();
    write([&](ScheduleDatabase& database) {
        deleteAppointment(database, uid);
        deleteSyncState(database, uid);
        if (onServer)
            writeTombstone(database, SyncTombstone{state.href, state.etag});
    });
    sync_.erase(std::string(uid));
    if (onServer)
        keepTombstone(SyncTombstone{state.href, state.etag});
    // `found` is still valid here, because write does not touch index_.
    eraseFromMemory(found->second);
    announce(ChangeOrigin::User);
}

// Positions after the erased one shift down by one, so the whole index is rebuilt. For example,
// removing position 1 of 4 moves positions 2 and 3 to 1 and 2.
void AppointmentStore::eraseFromMemory(std::size_t position) {
    appointments_.erase(appointments_.begin() + static_cast<std::ptrdiff_t>(position));
    index_.clear();
    for (std::size_t i = 0; i < appointments_.size(); ++i)
        index_.emplace(appointments_[i].uid, i);
}

namespace {

// Seconds are dropped, and the series is asked for occurrences in the one minute from that start.
// For example, 09:00:42 checks 09:00:00 up to 09:01:00. An impossible date is refused before any
// expansion.
void requireOccurrence(const Appointment& appointment, const LocalDateTime& originalStart) {
    if (!appointment.recurs())
        throw Error(describe(appointment) + " does not recur");
    const LocalDateTime start{originalStart.year, originalStart.month,  originalStart.day,
                              originalStart.hour, originalStart.minute, 0};
    if (!scheduleTime::isValid(start) ||
        expandRule(appointment.rule, appointment.start, appointment.allDay, start,
                   scheduleTime::addMinutes(start, 1), 1)
            .empty())
        throw Error(describe(appointment) + " has no occurrence at " + formatMinute(start));
}

} // namespace

// Deleting an occurrence also drops any move of it. An occurrence that was already deleted is not
// listed twice. change() then checks, writes and marks the series dirty.
void AppointmentStore::deleteOccurrence(std::string_view uid, const LocalDateTime& originalStart) {
    requireWritable();
    const Appointment* existing = find(uid);
    if (existing == nullptr)
        throw Error("There is no appointment with the UID \"" + std::string(uid) + "\"");
    requireOccurrence(*existing, originalStart);
    Appointment changed = *existing;
    // Seconds are zeroed to match the minute that requireOccurrence checked and the form the lists
    // are compared in.
    LocalDateTime original = originalStart;
    original.second = 0;
    std::erase_if(changed.movedOccurrences,
                  [&](const MovedOccurrence& moved) { return moved.originalStart == original; });
    if (std::find(changed.deletedOccurrences.begin(), changed.deletedOccurrences.end(), original) ==
        changed.deletedOccurrences.end())
        changed.deletedOccurrences.push_back(original);
    change(changed);
}

// An occurrence that was already deleted cannot be moved. requireOccurrence only asks the rule,
// not the deleted list, so that check is made here.
void AppointmentStore::moveOccurrence(std::string_view uid, const MovedOccurrence& moved) {
    requireWritable();
    const Appointment* existing = find(uid);
    if (existing == nullptr)
        throw Error("There is no appointment with the UID \"" + std::string(uid) + "\"");
    requireOccurrence(*existing, moved.originalStart);
    Appointment changed = *existing;
    MovedOccurrence occurrence = moved;
    occurrence.originalStart.second = 0;
    if (std::find(changed.deletedOccurrences.begin(), changed.deletedOccurrences.end(),
                  occurrence.originalStart) != changed.deletedOccurrences.end())
        throw Error(describe(changed) + " has no occurrence at " +
                    formatMinute(occurrence.originalStart) + " any more");
    // Any earlier move of the same occurrence is dropped, so at most one move per original start
    // is kept.
    std::erase_if(changed.movedOccurrences, [&](const MovedOccurrence& earlier) {
        return earlier.originalStart == occurrence.originalStart;
    });
    changed.movedOccurrences.push_back(occurrence);
    change(changed);
}

// UIDs already in the store, or repeated within the batch, are skipped, and the first one wins.
// Skipped appointments are never checked. An invalid appointment among the rest throws before
// anything is written.
ImportCounts AppointmentStore::importAppointments(std::vector<Appointment> appointments) {
    requireWritable();
    ImportCounts counts;
    std::vector<Appointment> added;
    std::unordered_set<std::string> seen;
    for (Appointment& appointment : appointments) {
        appointment = normalised(std::move(appointment));
        if (appointment.uid.empty())
            appointment.uid = newAppointmentUid();
        if (find(appointment.uid) != nullptr || !seen.insert(appointment.uid).second) {
            ++counts.skipped;
            continue;
        }
        checkAppointment(appointment);
        added.push_back(std::move(appointment));
    }
    // When nothing is left to add, this still runs an empty transaction. The counts come back with
    // no announce.
    write([&](ScheduleDatabase& database) {
        for (const Appointment& appointment : added)
            replaceAppointment(database, appointment, SyncState{});
    });
    for (Appointment& appointment : added) {
        sync_[appointment.uid] = SyncState{};
        index_.emplace(appointment.uid, appointments_.size());
        appointments_.push_back(std::move(appointment));
    }
    counts.added = added.size();
    if (counts.added > 0)
        announce(ChangeOrigin::User);
    return counts;
}

} // namespace kelvaro
