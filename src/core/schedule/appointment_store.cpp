#include "core/schedule/appointment_store.h"

#include "core/error.h"
#include "core/schedule/recurrence.h"
#include "core/schedule/schedule_time.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <random>
#include <sqlite3.h>
#include <system_error>
#include <unordered_set>

namespace kelvaro {

namespace {

namespace fs = std::filesystem;

using scheduleTime::formatMinute;

// "KLVR": a file with another program's application id is not ours to change.
constexpr int applicationId = 0x4B4C5652;

// Each step brings the file from the version of its index to the next; steps are only ever
// added, never changed, and none drops data.
constexpr std::array<const char*, AppointmentStore::schemaVersion> migrations = {
    R"sql(
CREATE TABLE appointment (
    uid TEXT NOT NULL PRIMARY KEY,
    subject TEXT NOT NULL,
    location TEXT NOT NULL,
    label INTEGER NOT NULL,
    start_time TEXT NOT NULL,
    end_time TEXT NOT NULL,
    all_day INTEGER NOT NULL,
    show_time_as TEXT NOT NULL,
    reminder INTEGER NOT NULL,
    reminder_minutes INTEGER NOT NULL,
    message TEXT NOT NULL,
    rrule TEXT NOT NULL
);
CREATE TABLE deleted_occurrence (
    uid TEXT NOT NULL REFERENCES appointment (uid),
    original_start TEXT NOT NULL,
    PRIMARY KEY (uid, original_start)
);
CREATE TABLE moved_occurrence (
    uid TEXT NOT NULL REFERENCES appointment (uid),
    original_start TEXT NOT NULL,
    subject TEXT NOT NULL,
    location TEXT NOT NULL,
    label INTEGER NOT NULL,
    start_time TEXT NOT NULL,
    end_time TEXT NOT NULL,
    all_day INTEGER NOT NULL,
    show_time_as TEXT NOT NULL,
    reminder INTEGER NOT NULL,
    reminder_minutes INTEGER NOT NULL,
    message TEXT NOT NULL,
    PRIMARY KEY (uid, original_start)
);
PRAGMA application_id = 1263294034;
PRAGMA user_version = 1;
)sql",
    // What the calendar server knows of each appointment. Apart from the appointment table,
    // so the rewrite of an appointment on every change leaves it alone. What was there
    // before has never been on a server: it is all waiting to go out.
    R"sql(
CREATE TABLE sync_state (
    uid TEXT NOT NULL PRIMARY KEY,
    href TEXT NOT NULL,
    etag TEXT NOT NULL,
    dirty INTEGER NOT NULL
);
INSERT INTO sync_state (uid, href, etag, dirty) SELECT uid, '', '', 1 FROM appointment;
CREATE TABLE sync_tombstone (
    href TEXT NOT NULL PRIMARY KEY,
    etag TEXT NOT NULL
);
CREATE TABLE sync_value (
    name TEXT NOT NULL PRIMARY KEY,
    value TEXT NOT NULL
);
PRAGMA user_version = 2;
)sql",
};
static_assert(applicationId == 1263294034, "the first migration writes the id as a literal");

const std::array<std::pair<ShowTimeAs, std::string_view>, 4> showTimeAsNames = {{
    {ShowTimeAs::Free, "free"},
    {ShowTimeAs::Tentative, "tentative"},
    {ShowTimeAs::Busy, "busy"},
    {ShowTimeAs::OutOfOffice, "out-of-office"},
}};

std::string_view nameOf(ShowTimeAs value) {
    for (const auto& [kind, name] : showTimeAsNames)
        if (kind == value)
            return name;
    return "busy";
}

std::string quoted(const fs::path& path) {
    return "\"" + path.string() + "\"";
}

// A failure of SQLite, with its code so the load can tell a foreign file from a damaged one.
class SqliteError final : public Error {
public:
    SqliteError(int code, const std::string& text) : Error(text), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

// A damaged row: it names what could not be read.
class RowError final : public Error {
public:
    using Error::Error;
};

} // namespace

// One statement, reset for every use.
class ScheduleStatement final {
public:
    ScheduleStatement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr) != SQLITE_OK)
            fail();
    }
    ~ScheduleStatement() { sqlite3_finalize(statement_); }
    ScheduleStatement(const ScheduleStatement&) = delete;
    ScheduleStatement& operator=(const ScheduleStatement&) = delete;

    ScheduleStatement& bind(int index, std::string_view text) {
        check(sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                                SQLITE_TRANSIENT));
        return *this;
    }
    ScheduleStatement& bind(int index, std::int64_t value) {
        check(sqlite3_bind_int64(statement_, index, value));
        return *this;
    }
    // True while there is a row.
    bool step() {
        const int result = sqlite3_step(statement_);
        if (result == SQLITE_ROW)
            return true;
        if (result != SQLITE_DONE)
            fail();
        return false;
    }
    void run() {
        step();
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    std::string text(int column) const {
        const unsigned char* value = sqlite3_column_text(statement_, column);
        if (value == nullptr)
            return {};
        return {reinterpret_cast<const char*>(value),
                static_cast<std::size_t>(sqlite3_column_bytes(statement_, column))};
    }
    std::int64_t integer(int column) const { return sqlite3_column_int64(statement_, column); }
    bool isInteger(int column) const {
        return sqlite3_column_type(statement_, column) == SQLITE_INTEGER;
    }

private:
    void check(int result) const {
        if (result != SQLITE_OK)
            fail();
    }
    [[noreturn]] void fail() const {
        throw SqliteError(sqlite3_extended_errcode(db_), sqlite3_errmsg(db_));
    }

    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

// The connection to the file, and every statement the store runs.
class ScheduleDatabase final {
public:
    ScheduleDatabase(const fs::path& file, int flags) {
        const int result = sqlite3_open_v2(file.c_str(), &db_, flags, nullptr);
        if (result != SQLITE_OK) {
            const std::string text = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(result);
            const int code = db_ != nullptr ? sqlite3_extended_errcode(db_) : result;
            sqlite3_close(db_);
            db_ = nullptr;
            throw SqliteError(code, text);
        }
        sqlite3_extended_result_codes(db_, 1);
    }
    ~ScheduleDatabase() { sqlite3_close(db_); }
    ScheduleDatabase(const ScheduleDatabase&) = delete;
    ScheduleDatabase& operator=(const ScheduleDatabase&) = delete;

    // Fixed SQL only: every value goes through bound parameters.
    void exec(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw SqliteError(sqlite3_extended_errcode(db_), sqlite3_errmsg(db_));
    }
    ScheduleStatement prepare(const char* sql) { return ScheduleStatement(db_, sql); }
    // SQLite opens a file it may not write for reading only, without saying so.
    bool readOnly() const { return sqlite3_db_readonly(db_, "main") == 1; }
    std::int64_t pragma(const char* sql) {
        ScheduleStatement statement(db_, sql);
        return statement.step() ? statement.integer(0) : 0;
    }

private:
    sqlite3* db_ = nullptr;
};

namespace {

// A write transaction that is rolled back unless committed, so a failed change leaves the
// file as it was.
class Transaction final {
public:
    explicit Transaction(ScheduleDatabase& database) : database_(database) {
        database_.exec("BEGIN IMMEDIATE");
    }
    ~Transaction() {
        if (!committed_) {
            try {
                database_.exec("ROLLBACK");
            } catch (const Error&) {
                // SQLite has rolled back by itself when the statement that failed was fatal.
            }
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit() {
        database_.exec("COMMIT");
        committed_ = true;
    }

private:
    ScheduleDatabase& database_;
    bool committed_ = false;
};

void bindFields(ScheduleStatement& statement, int first, const AppointmentFields& fields) {
    statement.bind(first, fields.subject)
        .bind(first + 1, fields.location)
        .bind(first + 2, std::int64_t{fields.label})
        .bind(first + 3, formatMinute(fields.start))
        .bind(first + 4, formatMinute(fields.end))
        .bind(first + 5, std::int64_t{fields.allDay})
        .bind(first + 6, nameOf(fields.showTimeAs))
        .bind(first + 7, std::int64_t{fields.reminder})
        .bind(first + 8, std::int64_t{fields.reminderMinutes})
        .bind(first + 9, fields.message);
}

void insertAppointment(ScheduleDatabase& database, const Appointment& appointment) {
    ScheduleStatement master = database.prepare(
        "INSERT INTO appointment (uid, subject, location, label, start_time, end_time, all_day, "
        "show_time_as, reminder, reminder_minutes, message, rrule) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)");
    master.bind(1, appointment.uid);
    bindFields(master, 2, appointment);
    master.bind(12, appointment.rule);
    master.run();

    ScheduleStatement deleted =
        database.prepare("INSERT INTO deleted_occurrence (uid, original_start) VALUES (?1, ?2)");
    for (const LocalDateTime& original : appointment.deletedOccurrences)
        deleted.bind(1, appointment.uid).bind(2, formatMinute(original)).run();

    ScheduleStatement moved = database.prepare(
        "INSERT INTO moved_occurrence (uid, original_start, subject, location, label, "
        "start_time, end_time, all_day, show_time_as, reminder, reminder_minutes, message) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)");
    for (const MovedOccurrence& occurrence : appointment.movedOccurrences) {
        moved.bind(1, appointment.uid).bind(2, formatMinute(occurrence.originalStart));
        bindFields(moved, 3, occurrence.fields);
        moved.run();
    }
}

void deleteAppointment(ScheduleDatabase& database, std::string_view uid) {
    for (const char* sql :
         {"DELETE FROM deleted_occurrence WHERE uid = ?1",
          "DELETE FROM moved_occurrence WHERE uid = ?1", "DELETE FROM appointment WHERE uid = ?1"})
        database.prepare(sql).bind(1, uid).run();
}

void writeSyncState(ScheduleDatabase& database, std::string_view uid, const SyncState& state) {
    database
        .prepare("INSERT INTO sync_state (uid, href, etag, dirty) VALUES (?1, ?2, ?3, ?4) "
                 "ON CONFLICT (uid) DO UPDATE SET href = excluded.href, etag = excluded.etag, "
                 "dirty = excluded.dirty")
        .bind(1, uid)
        .bind(2, state.href)
        .bind(3, state.etag)
        .bind(4, std::int64_t{state.dirty})
        .run();
}

void deleteSyncState(ScheduleDatabase& database, std::string_view uid) {
    database.prepare("DELETE FROM sync_state WHERE uid = ?1").bind(1, uid).run();
}

LocalDateTime momentIn(const ScheduleStatement& row, int column, const std::string& uid,
                       const char* what) {
    const std::string text = row.text(column);
    const auto moment = scheduleTime::parseMinute(text);
    if (!moment)
        throw RowError("The appointment \"" + uid + "\" has an unreadable " + what + " \"" + text +
                       "\"");
    return *moment;
}

int integerIn(const ScheduleStatement& row, int column, const std::string& uid, const char* what) {
    const std::int64_t value = row.integer(column);
    if (!row.isInteger(column) || value < 0 || value > 0x7fffffff)
        throw RowError("The appointment \"" + uid + "\" has an unreadable " + what + " \"" +
                       row.text(column) + "\"");
    return static_cast<int>(value);
}

// The columns subject .. message from `first` on, as bindFields writes them.
AppointmentFields fieldsIn(const ScheduleStatement& row, int first, const std::string& uid) {
    AppointmentFields fields;
    fields.subject = row.text(first);
    fields.location = row.text(first + 1);
    fields.label = integerIn(row, first + 2, uid, "label");
    fields.start = momentIn(row, first + 3, uid, "start");
    fields.end = momentIn(row, first + 4, uid, "end");
    fields.allDay = integerIn(row, first + 5, uid, "all-day flag") != 0;
    const std::string showAs = row.text(first + 6);
    const auto known = std::find_if(showTimeAsNames.begin(), showTimeAsNames.end(),
                                    [&](const auto& entry) { return entry.second == showAs; });
    if (known == showTimeAsNames.end())
        throw RowError("The appointment \"" + uid + "\" has an unknown show-time-as \"" + showAs +
                       "\"");
    fields.showTimeAs = known->first;
    fields.reminder = integerIn(row, first + 7, uid, "reminder flag") != 0;
    fields.reminderMinutes = integerIn(row, first + 8, uid, "reminder time");
    fields.message = row.text(first + 9);
    return fields;
}

Appointment normalised(Appointment appointment) {
    const auto clearSeconds = [](AppointmentFields& fields) {
        fields.start.second = 0;
        fields.end.second = 0;
    };
    clearSeconds(appointment);
    for (LocalDateTime& original : appointment.deletedOccurrences)
        original.second = 0;
    for (MovedOccurrence& moved : appointment.movedOccurrences) {
        moved.originalStart.second = 0;
        clearSeconds(moved.fields);
    }
    return appointment;
}

void checkFields(const AppointmentFields& fields, const std::string& what) {
    using scheduleTime::isValid;
    if (!isValid(fields.start) || !isValid(fields.end))
        throw Error(what + " has a date or time that does not exist");
    if (fields.end < fields.start)
        throw Error(what + " ends before it starts");
    if (fields.allDay) {
        const auto midnight = [](const LocalDateTime& moment) {
            return moment.hour == 0 && moment.minute == 0;
        };
        if (!midnight(fields.start) || !midnight(fields.end) || !(fields.start < fields.end))
            throw Error(what + " lasts all day but is not given as whole days");
    }
    if (fields.label < 0)
        throw Error(what + " has a negative label");
    // A year is more warning than anyone asks for; more would overflow the arithmetic.
    if (fields.reminderMinutes < 0 || fields.reminderMinutes > 525600)
        throw Error(what + " has a reminder time outside 0 to 525600 minutes");
}

std::string describe(const Appointment& appointment) {
    return appointment.subject.empty() ? "The appointment"
                                       : "The appointment \"" + appointment.subject + "\"";
}

} // namespace

void checkAppointment(const Appointment& appointment) {
    const std::string what = describe(appointment);
    checkFields(appointment, what);
    if (appointment.uid.empty())
        throw Error(what + " has no UID");
    if (!appointment.recurs()) {
        if (!appointment.deletedOccurrences.empty() || !appointment.movedOccurrences.empty())
            throw Error(what + " has exceptions but does not recur");
        return;
    }
    checkRule(appointment.rule, appointment.start, appointment.allDay);
    std::vector<LocalDateTime> originals = appointment.deletedOccurrences;
    for (const MovedOccurrence& moved : appointment.movedOccurrences) {
        if (!scheduleTime::isValid(moved.originalStart))
            throw Error(what + " has an exception at a date that does not exist");
        checkFields(moved.fields, what);
        originals.push_back(moved.originalStart);
    }
    for (const LocalDateTime& original : appointment.deletedOccurrences)
        if (!scheduleTime::isValid(original))
            throw Error(what + " has an exception at a date that does not exist");
    std::sort(originals.begin(), originals.end());
    if (std::adjacent_find(originals.begin(), originals.end()) != originals.end())
        throw Error(what + " has two exceptions for one occurrence");
}

std::string newAppointmentUid() {
    std::random_device source;
    std::array<std::uint32_t, 4> bits{};
    for (std::uint32_t& word : bits)
        word = source();
    // The version and variant bits of a random UUID (RFC 4122), so other programs see one.
    bits[1] = (bits[1] & 0xFFFF0FFFu) | 0x00004000u;
    bits[2] = (bits[2] & 0x3FFFFFFFu) | 0x80000000u;
    char text[64];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%04x%08x@kelvaro", bits[0], bits[1] >> 16,
                  bits[1] & 0xFFFFu, bits[2] >> 16, bits[2] & 0xFFFFu, bits[3]);
    return text;
}

AppointmentStore::AppointmentStore(fs::path file) : file_(std::move(file)) {}

AppointmentStore::~AppointmentStore() = default;

const Appointment* AppointmentStore::find(std::string_view uid) const {
    const auto found = index_.find(std::string(uid));
    return found == index_.end() ? nullptr : &appointments_[found->second];
}

void AppointmentStore::failLoad(const std::string& reason) {
    state_ = State::ReadOnly;
    database_.reset();
    failure_ = "Cannot read file " + quoted(file_) + ". " + reason +
               " The file is left as it is; appointments cannot be added or changed until it "
               "loads.";
    throw Error(failure_);
}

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
    const bool exists = fs::symlink_status(file_, error).type() != fs::file_type::not_found;
    std::unique_ptr<ScheduleDatabase> database;
    int version = 0;
    try {
        if (!exists) {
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
                database = std::make_unique<ScheduleDatabase>(file_, SQLITE_OPEN_READWRITE);
                version = static_cast<int>(database->pragma("PRAGMA user_version"));
            }
            ScheduleStatement check = database->prepare("PRAGMA quick_check");
            const std::string verdict = check.step() ? check.text(0) : std::string("no answer");
            if (verdict != "ok")
                failLoad("It is damaged (" + verdict + ").");
            const auto id = database->pragma("PRAGMA application_id");
            const auto tables = database->pragma("SELECT count(*) FROM sqlite_master");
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
        if (!exists) {
            state_ = State::ReadOnly;
            failure_ = "Cannot create file " + quoted(file_) + ". " + e.what() +
                       " Appointments cannot be added until it can be created.";
            throw Error(failure_);
        }
        const bool foreign = e.code() == SQLITE_NOTADB;
        const bool damaged = (e.code() & 0xff) == SQLITE_CORRUPT;
        failLoad(foreign   ? std::string("It is not a SQLite database.")
                 : damaged ? "It is damaged (" + std::string(e.what()) + ")."
                           : std::string(e.what()) + ".");
    }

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
    state_ = State::Loaded;
}

void AppointmentStore::readAll(ScheduleDatabase& database) {
    std::vector<Appointment> read;
    std::unordered_map<std::string, std::size_t> index;
    ScheduleStatement masters = database.prepare(
        "SELECT uid, subject, location, label, start_time, end_time, all_day, show_time_as, "
        "reminder, reminder_minutes, message, rrule FROM appointment ORDER BY rowid");
    while (masters.step()) {
        Appointment appointment;
        appointment.uid = masters.text(0);
        static_cast<AppointmentFields&>(appointment) = fieldsIn(masters, 1, appointment.uid);
        appointment.rule = masters.text(11);
        index.emplace(appointment.uid, read.size());
        read.push_back(std::move(appointment));
    }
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

void AppointmentStore::requireWritable() const {
    if (state_ == State::Loaded)
        return;
    throw Error("The appointments cannot be changed: " + quoted(file_) +
                (state_ == State::NotLoaded ? " is not loaded yet." : " did not load."));
}

namespace {

[[noreturn]] void cannotWrite(const fs::path& file, const Error& e) {
    throw Error("Cannot write file " + quoted(file) + ". " + e.what() + ".");
}

} // namespace

std::string AppointmentStore::add(Appointment appointment) {
    requireWritable();
    appointment = normalised(std::move(appointment));
    if (appointment.uid.empty())
        appointment.uid = newAppointmentUid();
    checkAppointment(appointment);
    if (find(appointment.uid) != nullptr)
        throw Error("An appointment with the UID \"" + appointment.uid + "\" exists already");
    try {
        Transaction transaction(*database_);
        insertAppointment(*database_, appointment);
        writeSyncState(*database_, appointment.uid, SyncState{});
        transaction.commit();
    } catch (const SqliteError& e) {
        cannotWrite(file_, e);
    }
    index_.emplace(appointment.uid, appointments_.size());
    appointments_.push_back(appointment);
    sync_[appointment.uid] = SyncState{};
    if (changed_)
        changed_();
    return appointment.uid;
}

void AppointmentStore::change(const Appointment& changed) {
    requireWritable();
    const Appointment appointment = normalised(changed);
    checkAppointment(appointment);
    if (find(appointment.uid) == nullptr)
        throw Error("There is no appointment with the UID \"" + appointment.uid + "\"");
    SyncState state = sync_[appointment.uid];
    state.dirty = true;
    try {
        Transaction transaction(*database_);
        deleteAppointment(*database_, appointment.uid);
        insertAppointment(*database_, appointment);
        writeSyncState(*database_, appointment.uid, state);
        transaction.commit();
    } catch (const SqliteError& e) {
        cannotWrite(file_, e);
    }
    replaceInMemory(appointment);
    sync_[appointment.uid] = state;
    if (changed_)
        changed_();
}

void AppointmentStore::replaceInMemory(const Appointment& appointment) {
    appointments_[index_.at(appointment.uid)] = appointment;
}

void AppointmentStore::remove(std::string_view uid) {
    requireWritable();
    const auto found = index_.find(std::string(uid));
    if (found == index_.end())
        return;
    const SyncState state = sync_[std::string(uid)];
    const bool onServer = !state.href.empty();
    try {
        Transaction transaction(*database_);
        deleteAppointment(*database_, uid);
        deleteSyncState(*database_, uid);
        if (onServer)
            database_->prepare("INSERT OR REPLACE INTO sync_tombstone (href, etag) VALUES (?1, ?2)")
                .bind(1, state.href)
                .bind(2, state.etag)
                .run();
        transaction.commit();
    } catch (const SqliteError& e) {
        cannotWrite(file_, e);
    }
    sync_.erase(std::string(uid));
    if (onServer) {
        std::erase_if(tombstones_, [&](const SyncTombstone& t) { return t.href == state.href; });
        tombstones_.push_back(SyncTombstone{state.href, state.etag});
    }
    eraseFromMemory(found->second);
    if (changed_)
        changed_();
}

void AppointmentStore::eraseFromMemory(std::size_t position) {
    appointments_.erase(appointments_.begin() + static_cast<std::ptrdiff_t>(position));
    index_.clear();
    for (std::size_t i = 0; i < appointments_.size(); ++i)
        index_.emplace(appointments_[i].uid, i);
}

namespace {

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

void AppointmentStore::deleteOccurrence(std::string_view uid, const LocalDateTime& originalStart) {
    requireWritable();
    const Appointment* existing = find(uid);
    if (existing == nullptr)
        throw Error("There is no appointment with the UID \"" + std::string(uid) + "\"");
    requireOccurrence(*existing, originalStart);
    Appointment changed = *existing;
    LocalDateTime original = originalStart;
    original.second = 0;
    std::erase_if(changed.movedOccurrences,
                  [&](const MovedOccurrence& moved) { return moved.originalStart == original; });
    if (std::find(changed.deletedOccurrences.begin(), changed.deletedOccurrences.end(), original) ==
        changed.deletedOccurrences.end())
        changed.deletedOccurrences.push_back(original);
    change(changed);
}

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
    std::erase_if(changed.movedOccurrences, [&](const MovedOccurrence& earlier) {
        return earlier.originalStart == occurrence.originalStart;
    });
    changed.movedOccurrences.push_back(occurrence);
    change(changed);
}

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
    try {
        Transaction transaction(*database_);
        for (const Appointment& appointment : added) {
            insertAppointment(*database_, appointment);
            writeSyncState(*database_, appointment.uid, SyncState{});
        }
        transaction.commit();
    } catch (const SqliteError& e) {
        cannotWrite(file_, e);
    }
    for (Appointment& appointment : added) {
        sync_[appointment.uid] = SyncState{};
        index_.emplace(appointment.uid, appointments_.size());
        appointments_.push_back(std::move(appointment));
    }
    counts.added = added.size();
    if (changed_ && counts.added > 0)
        changed_();
    return counts;
}

const SyncState* AppointmentStore::syncState(std::string_view uid) const {
    const auto found = sync_.find(std::string(uid));
    return found == sync_.end() ? nullptr : &found->second;
}

std::string AppointmentStore::uidAt(std::string_view href) const {
    for (const auto& [uid, state] : sync_)
        if (!href.empty() && state.href == href)
            return uid;
    return {};
}

void AppointmentStore::storeFromServer(const Appointment& fromServer, const std::string& href,
                                       const std::string& etag) {
    requireWritable();
    const Appointment appointment = normalised(fromServer);
    checkAppointment(appointment);
    const bool known = find(appointment.uid) != nullptr;
    const SyncState state{href, etag, false};
    try {
        Transaction transaction(*database_);
        if (known)
            deleteAppointment(*database_, appointment.uid);
        insertAppointment(*database_, appointment);
        writeSyncState(*database_, appointment.uid, state);
        transaction.commit();
    } catch (const SqliteError& e) {
        cannotWrite(file_, e);
    }
    if (known) {
        replaceInMemory(appointment);
    } else {
        index_.emplace(appointment.uid, appointments_.size());
        appointments_.push_back(appointment);
    }
    sync_[appointment.uid] = state;
}

void AppointmentStore::markSent(std::string_view uid, const std::string& href,
                                const std::string& etag) {
    requireWritable();
    if (find(uid) == nullptr)
        return;
    const SyncState state{href, etag, false};
    try {
        writeSyncState(*database_, uid, state);
    } catch (const SqliteError& e) {
        cannotWrite(file_, e);
    }
    sync_[std::string(uid)] = state;
}

void AppointmentStore::removeFromServer(std::string_view uid) {
    requireWritable();
    const auto found = index_.find(std::string(uid));
    if (found == index_.end())
        return;
    try {
        Transaction transaction(*database_);
        deleteAppointment(*database_, uid);
        deleteSyncState(*database_, uid);
        transaction.commit();
    } catch (const SqliteError& e) {
        cannotWrite(file_, e);
    }
    sync_.erase(std::string(uid));
    eraseFromMemory(found->second);
}

void AppointmentStore::detachFromServer(std::string_view uid) {
    requireWritable();
    if (find(uid) == nullptr)
        return;
    try {
        writeSyncState(*database_, uid, SyncState{});
    } catch (const SqliteError& e) {
        cannotWrite(file_, e);
    }
    sync_[std::string(uid)] = SyncState{};
}

void AppointmentStore::forgetTombstone(std::string_view href) {
    requireWritable();
    try {
        database_->prepare("DELETE FROM sync_tombstone WHERE href = ?1").bind(1, href).run();
    } catch (const SqliteError& e) {
        cannotWrite(file_, e);
    }
    std::erase_if(tombstones_, [&](const SyncTombstone& t) { return t.href == href; });
}

void AppointmentStore::forgetServer() {
    requireWritable();
    try {
        Transaction transaction(*database_);
        database_->exec("UPDATE sync_state SET href = '', etag = '', dirty = 1");
        database_->exec("DELETE FROM sync_tombstone");
        database_->exec("DELETE FROM sync_value");
        transaction.commit();
    } catch (const SqliteError& e) {
        cannotWrite(file_, e);
    }
    for (auto& [uid, state] : sync_)
        state = SyncState{};
    tombstones_.clear();
    syncValues_.clear();
}

std::string AppointmentStore::syncValue(std::string_view name) const {
    const auto found = syncValues_.find(std::string(name));
    return found == syncValues_.end() ? std::string() : found->second;
}

void AppointmentStore::setSyncValue(const std::string& name, const std::string& value) {
    requireWritable();
    try {
        database_
            ->prepare("INSERT INTO sync_value (name, value) VALUES (?1, ?2) "
                      "ON CONFLICT (name) DO UPDATE SET value = excluded.value")
            .bind(1, name)
            .bind(2, value)
            .run();
    } catch (const SqliteError& e) {
        cannotWrite(file_, e);
    }
    syncValues_[name] = value;
}

} // namespace kelvaro
