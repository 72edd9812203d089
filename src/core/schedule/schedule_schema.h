// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Internal to the appointments store: the tables of dat/sched.db, version by version, and how
// their columns spell what is not a number.

#include "core/schedule/appointment.h"
#include "core/schedule/appointment_store.h"

#include <array>
#include <string_view>
#include <utility>

namespace kelvaro::schema {

// "KLVR": a file with another program's application id is not ours to change.
inline constexpr int applicationId = 0x4B4C5652;

// Each step brings the file from the version of its index to the next; steps are only ever
// added, never changed, and none drops data.
inline constexpr std::array<const char*, AppointmentStore::schemaVersion> migrations = {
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
    // Each appointment's zone and the event as its calendar wrote it. Appointments made
    // before were floating and had no other calendar's properties.
    R"sql(
ALTER TABLE appointment ADD COLUMN time_zone TEXT NOT NULL DEFAULT '';
ALTER TABLE appointment ADD COLUMN zone_definition TEXT NOT NULL DEFAULT '';
ALTER TABLE appointment ADD COLUMN source TEXT NOT NULL DEFAULT '';
PRAGMA user_version = 3;
)sql",
};
static_assert(applicationId == 1263294034, "the first migration writes the id as a literal");

inline constexpr std::array<std::pair<ShowTimeAs, std::string_view>, 4> showTimeAsNames = {{
    {ShowTimeAs::Free, "free"},
    {ShowTimeAs::Tentative, "tentative"},
    {ShowTimeAs::Busy, "busy"},
    {ShowTimeAs::OutOfOffice, "out-of-office"},
}};

inline std::string_view nameOf(ShowTimeAs value) {
    for (const auto& [kind, name] : showTimeAsNames)
        if (kind == value)
            return name;
    return "busy";
}

} // namespace kelvaro::schema
