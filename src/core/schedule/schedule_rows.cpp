// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/schedule/schedule_rows.h"

#include "core/schedule/schedule_schema.h"
#include "core/schedule/schedule_time.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace kelvaro::rows {

using schema::nameOf;
using schema::showTimeAsNames;
using scheduleTime::formatMinute;

// Binds ten parameters in a row, starting at `first`, in this order: subject, location, label,
// start, end, all-day flag, show-time-as name, reminder flag, reminder minutes, message. Flags go
// in as 0 or 1 and times in formatMinute's form, so seconds are not kept. For example, first = 2
// fills ?2 to ?11, and first = 3 fills ?3 to ?12. fieldsIn reads the columns back in the same
// order, so the two must change together.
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

// Writes the appointment row first, then one deleted_occurrence row per dropped start and one
// moved_occurrence row per moved one. Both kinds carry the uid, which references appointment
// (uid). The uid is the appointment table's primary key, so an existing row must be gone first,
// which replaceAppointment arranges.
void insertAppointment(ScheduleDatabase& database, const Appointment& appointment) {
    ScheduleStatement master = database.prepare(
        "INSERT INTO appointment (uid, subject, location, label, start_time, end_time, all_day, "
        "show_time_as, reminder, reminder_minutes, message, rrule, time_zone, zone_definition, "
        "source) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15)");
    // The uid takes ?1 and bindFields takes ?2 to ?11, which leaves ?12 to ?15 for the rule, zone,
    // zone definition and source.
    master.bind(1, appointment.uid);
    bindFields(master, 2, appointment);
    master.bind(12, appointment.rule)
        .bind(13, appointment.timeZone)
        .bind(14, appointment.zoneDefinition)
        .bind(15, appointment.source);
    master.run();

    // The statement is prepared once and rebound for each entry. The key (uid, original_start) is
    // compared in minute form, so two starts in the same minute count as the same occurrence.
    ScheduleStatement deleted =
        database.prepare("INSERT INTO deleted_occurrence (uid, original_start) VALUES (?1, ?2)");
    for (const LocalDateTime& original : appointment.deletedOccurrences)
        deleted.bind(1, appointment.uid).bind(2, formatMinute(original)).run();

    ScheduleStatement moved = database.prepare(
        "INSERT INTO moved_occurrence (uid, original_start, subject, location, label, "
        "start_time, end_time, all_day, show_time_as, reminder, reminder_minutes, message) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)");
    // Here ?1 is the uid, ?2 the start the occurrence replaces, and bindFields fills ?3 to ?12
    // with its own fields.
    for (const MovedOccurrence& occurrence : appointment.movedOccurrences) {
        moved.bind(1, appointment.uid).bind(2, formatMinute(occurrence.originalStart));
        bindFields(moved, 3, occurrence.fields);
        moved.run();
    }
}

// Removes the appointment's rows, writes them again, and then upserts the sync state.
// deleteAppointment leaves sync_state alone, so the row there is updated in place rather than
// dropped.
void replaceAppointment(ScheduleDatabase& database, const Appointment& appointment,
                        const SyncState& state) {
    deleteAppointment(database, appointment.uid);
    insertAppointment(database, appointment);
    writeSyncState(database, appointment.uid, state);
}

// href is the primary key, so a second tombstone for the same href replaces the first one's etag.
void writeTombstone(ScheduleDatabase& database, const SyncTombstone& tombstone) {
    database.prepare("INSERT OR REPLACE INTO sync_tombstone (href, etag) VALUES (?1, ?2)")
        .bind(1, tombstone.href)
        .bind(2, tombstone.etag)
        .run();
}

// The exception rows are deleted before the appointment row they reference. A uid that has no rows
// deletes nothing. The sync_state row stays.
void deleteAppointment(ScheduleDatabase& database, std::string_view uid) {
    for (const char* sql :
         {"DELETE FROM deleted_occurrence WHERE uid = ?1",
          "DELETE FROM moved_occurrence WHERE uid = ?1", "DELETE FROM appointment WHERE uid = ?1"})
        database.prepare(sql).bind(1, uid).run();
}

// An upsert on uid: a new uid gets a row, and an existing one has its href, etag and dirty flag
// overwritten. The dirty flag is stored as 0 or 1.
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

// Only the sync row goes; the appointment's own rows stay.
void deleteSyncState(ScheduleDatabase& database, std::string_view uid) {
    database.prepare("DELETE FROM sync_state WHERE uid = ?1").bind(1, uid).run();
}

// Accepts only text that parseMinute reads: exactly "YYYY-MM-DD HH:MM" with a real date and time.
// Anything else, such as "2024-02-30 09:00" or an empty column, throws RowError quoting the uid,
// the field and the text.
LocalDateTime momentIn(const ScheduleStatement& row, int column, const std::string& uid,
                       const char* what) {
    const std::string text = row.text(column);
    const auto moment = scheduleTime::parseMinute(text);
    if (!moment)
        throw RowError("The appointment \"" + uid + "\" has an unreadable " + what + " \"" + text +
                       "\"");
    return *moment;
}

// Only an integer-typed column holding 0 to 2147483647 is accepted, so the cast to int cannot
// overflow. A negative value or a text column throws, and the message quotes the column as text.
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
    // Any stored value other than 0 reads as true.
    fields.allDay = integerIn(row, first + 5, uid, "all-day flag") != 0;
    // The stored name must match an entry of showTimeAsNames exactly. An unknown name throws here,
    // whereas nameOf writes "busy" for a value it does not list.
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

} // namespace kelvaro::rows
