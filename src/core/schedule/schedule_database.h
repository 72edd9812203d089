// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Internal to the appointments store: its SQLite connection, statements and transactions.
// Only the store's own source files include it, so no other code sees SQLite.

#include "core/base/error.h"

#include <cstdint>
#include <filesystem>
#include <sqlite3.h>
#include <string>
#include <string_view>

namespace kelvaro {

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
    ScheduleDatabase(const std::filesystem::path& file, int flags) {
        const int result = sqlite3_open_v2(file.c_str(), &db_, flags, nullptr);
        if (result != SQLITE_OK) {
            const std::string text = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(result);
            const int code = db_ != nullptr ? sqlite3_extended_errcode(db_) : result;
            sqlite3_close(db_);
            db_ = nullptr;
            throw SqliteError(code, text);
        }
        sqlite3_extended_result_codes(db_, 1);
        // Another program (an import from the command line, a second window) may be in the
        // middle of its own short transaction: wait for it rather than fail the user's change.
        sqlite3_busy_timeout(db_, busyWaitMilliseconds);
    }
    static constexpr int busyWaitMilliseconds = 3000;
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
    // The file was deleted or renamed since it was opened: what it holds can still be read
    // through this connection, but nothing written reaches the file at its path.
    bool hasMoved() {
        int moved = 0;
        return sqlite3_file_control(db_, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK &&
               moved != 0;
    }
    // A complete, compact copy of the database in a new file.
    void copyInto(const std::filesystem::path& file) {
        ScheduleStatement statement(db_, "VACUUM INTO ?1");
        statement.bind(1, std::string_view(file.native()));
        statement.run();
    }
    std::int64_t pragma(const char* sql) {
        ScheduleStatement statement(db_, sql);
        return statement.step() ? statement.integer(0) : 0;
    }

private:
    sqlite3* db_ = nullptr;
};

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

} // namespace kelvaro
