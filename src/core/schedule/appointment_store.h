// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/schedule/appointment.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kelvaro {

class ScheduleDatabase;

// What an import did: series and single appointments added, and those left out because
// their UID is in the store already.
struct ImportCounts {
    std::size_t added = 0;
    std::size_t skipped = 0;

    bool operator==(const ImportCounts&) const = default;
};

// What the calendar server holds of one appointment: where (an absolute URL), in which
// version (its ETag), and whether ours changed since (dirty: it waits to be sent).
struct SyncState {
    std::string href; // empty while the server has never had it
    std::string etag;
    bool dirty = true;

    bool operator==(const SyncState&) const = default;
};

// An appointment deleted here that the server still has, waiting for its DELETE.
struct SyncTombstone {
    std::string href;
    std::string etag;

    bool operator==(const SyncTombstone&) const = default;
};

// The appointments file (a SQLite database) and its appointments in memory.
//
// Every change is written at once in its own transaction, so a crash loses nothing that was
// entered; save() has nothing left to write. A file that fails to load (not a database,
// damaged, or from a newer version of the program) is reported, opened read-only and never
// written in this run, not even its journal: the appointments that could not be read are
// still in it for the version or the repair that can read them.
class AppointmentStore final {
public:
    enum class State {
        NotLoaded,
        Loaded,   // read, and every change is written
        ReadOnly, // shown as read, but nothing may change: the file failed to load, or
                  // cannot be written
    };

    // The schema this version writes; a file with a larger user_version is refused.
    static constexpr int schemaVersion = 3;

    explicit AppointmentStore(std::filesystem::path file);
    ~AppointmentStore();
    AppointmentStore(const AppointmentStore&) = delete;
    AppointmentStore& operator=(const AppointmentStore&) = delete;

    // Reads every appointment. A missing file is created with an empty schema; an older
    // schema is brought forward. A file that cannot be used throws an Error naming it and
    // saying why, and leaves the store empty or with what was read, read-only.
    void load();

    // Nothing is ever pending: true when the file holds every appointment shown, false when
    // this run may not write it (its save is skipped, not failed).
    bool save() const { return writable(); }

    State state() const { return state_; }
    bool writable() const { return state_ == State::Loaded; }
    const std::filesystem::path& file() const { return file_; }
    // Why the file is read-only, in the words of the load's Error; empty when it is not.
    const std::string& failure() const { return failure_; }

    // In the order they were added.
    const std::vector<Appointment>& appointments() const { return appointments_; }
    const Appointment* find(std::string_view uid) const;

    // Adds the appointment, with a new UID when it has none; returns its UID. Every change
    // throws an Error when the store is read-only, the appointment is not valid (see
    // checkAppointment), or the write fails; the store is then as it was.
    std::string add(Appointment appointment);
    // Replaces the appointment of the same UID, exceptions included.
    void change(const Appointment& appointment);
    // Removes the appointment and every exception of it; an unknown UID changes nothing.
    void remove(std::string_view uid);
    // Removes one occurrence from a series.
    void deleteOccurrence(std::string_view uid, const LocalDateTime& originalStart);
    // Gives one occurrence of a series its own time or details; `moved` replaces an earlier
    // change of the same occurrence.
    void moveOccurrence(std::string_view uid, const MovedOccurrence& moved);
    // Adds, in one transaction, those appointments whose UID the store does not hold yet;
    // all or none are written.
    ImportCounts importAppointments(std::vector<Appointment> appointments);

    // Every change above marks the appointment dirty in the same transaction, and removing
    // one the server has leaves a tombstone, so what is changed offline goes out at the next
    // sync. The calls below are the sync's own: they change what the server has told us
    // and mark nothing dirty.

    // Null for an unknown UID.
    const SyncState* syncState(std::string_view uid) const;
    // The UID of the appointment at the href; empty when none is.
    std::string uidAt(std::string_view href) const;
    const std::vector<SyncTombstone>& tombstones() const { return tombstones_; }
    // The server's version replaces ours (or is added), clean, at the href.
    void storeFromServer(const Appointment& appointment, const std::string& href,
                         const std::string& etag);
    // Ours went out as `sent`: the server has it at the href in this version. What the user
    // changed or deleted meanwhile stays queued.
    // `sentText` is the iCalendar text the server was given: the appointment's source from
    // now on, so the next change is patched into what the server has.
    void markSent(std::string_view uid, const std::string& href, const std::string& etag,
                  const Appointment& sent, const std::string& sentText = {});
    // The server deleted it and ours has not changed: gone here too, no tombstone.
    void removeFromServer(std::string_view uid);
    // The server deleted it while ours changed: ours is kept and goes out again as new.
    void detachFromServer(std::string_view uid);
    void forgetTombstone(std::string_view href);
    // Everything the server knew is forgotten (another server or collection): every
    // appointment waits to go out as new, and no deletion is pending.
    void forgetServer();
    // The file went with its folder while the store had it open (the folder was deleted or
    // moved): every appointment is copied from the connection, which still reads the old
    // file, into a new file at the same path, and the store goes on with that one. Nothing
    // when the file is still in place or the store may not write. Throws an Error naming the
    // file when the copy cannot be made.
    void restoreFile();
    // Asked when a change cannot be written because the file or its folder is gone: true when
    // it has made the folder again (restoreFile included), and the change is then tried once
    // more in the new file.
    void setLostFileHandler(std::function<bool()> handler) { lostFile_ = std::move(handler); }

    // Who made a change the listeners hear of.
    enum class ChangeOrigin {
        User,   // one of the calls above: it waits to go out at the next sync
        Server, // the sync stored what the server has
        Reload, // another program changed the file, and the store read it again
    };
    using ListenerId = std::size_t;
    // Every listener hears of every change once it is written, in the order they were added;
    // a listener may not add or remove listeners while it is called.
    ListenerId addChangeListener(std::function<void(ChangeOrigin)> listener);
    void removeChangeListener(ListenerId id);
    // Counts every change to the appointments, whoever made it: what was computed from them
    // at one count still holds while the count is the same.
    std::uint64_t generation() const { return generation_; }

    // Whether another process (a second Kelvaro, `kelvaro --import`, a sync script) has
    // written the file since the store read it, and if so reads it again and tells the
    // listeners (Reload); false when nothing changed. A file that fails to load then throws
    // as load() does.
    bool reloadIfChangedElsewhere();

    // Small values of the sync (the collection, its sync token); empty when never set.
    std::string syncValue(std::string_view name) const;
    void setSyncValue(const std::string& name, const std::string& value);

private:
    void requireWritable() const;
    void failLoad(const std::string& reason);
    void readAll(ScheduleDatabase& database);
    void replaceInMemory(const Appointment& appointment);
    // Runs `work` in one transaction: all of it is written, or none and an Error says why.
    void write(const std::function<void(ScheduleDatabase&)>& work);
    // Whether the file, or its folder, is no longer where the store opened it.
    bool fileLost() const;
    // The Error of a write that failed; a folder that is gone or may not be written is named.
    [[noreturn]] void cannotWrite(const std::string& reason) const;
    // The connection every change goes through. A file that cannot be opened for writing
    // leaves the store shown but not changeable, and throws saying so.
    void openForChanges();
    // The deletion that goes out at the next sync, in place of an earlier one of the href.
    void keepTombstone(const SyncTombstone& tombstone);
    void eraseFromMemory(std::size_t position);

    std::filesystem::path file_;
    // The file's folder as a full path, taken while the working directory still exists.
    std::filesystem::path folder_;
    std::unique_ptr<ScheduleDatabase> database_;
    State state_ = State::NotLoaded;
    std::string failure_;
    std::vector<Appointment> appointments_;
    std::unordered_map<std::string, std::size_t> index_;
    std::unordered_map<std::string, SyncState> sync_;
    std::vector<SyncTombstone> tombstones_;
    std::unordered_map<std::string, std::string> syncValues_;
    void announce(ChangeOrigin origin);
    std::vector<std::pair<ListenerId, std::function<void(ChangeOrigin)>>> listeners_;
    ListenerId nextListener_ = 1;
    std::uint64_t generation_ = 0;
    // The file's data_version as this store last read or wrote it.
    std::int64_t dataVersion_ = 0;
    std::function<bool()> lostFile_;
};

// Throws an Error in plain words when the appointment may not be stored: a date that does
// not exist, an end before the start, an all-day appointment with a time or without a whole
// day, a negative label or advance time, an invalid or empty recurrence rule, exceptions on
// an appointment that does not recur.
void checkAppointment(const Appointment& appointment);

// A new UID, unique without asking anyone: 128 random bits and the program's name.
std::string newAppointmentUid();

} // namespace kelvaro
