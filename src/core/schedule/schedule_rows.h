// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Internal to the appointments store: how an appointment and what the calendar server knows of
// it are written to the rows of dat/sched.db and read back. A row that cannot be read throws
// RowError naming its appointment.

#include "core/schedule/appointment.h"
#include "core/schedule/appointment_store.h"
#include "core/schedule/schedule_database.h"

#include <string>
#include <string_view>

namespace kelvaro::rows {

// The columns subject .. message from `first` on.
void bindFields(ScheduleStatement& statement, int first, const AppointmentFields& fields);
// The appointment with its exceptions; there must be none of the same UID.
void insertAppointment(ScheduleDatabase& database, const Appointment& appointment);
void deleteAppointment(ScheduleDatabase& database, std::string_view uid);
void writeSyncState(ScheduleDatabase& database, std::string_view uid, const SyncState& state);
void deleteSyncState(ScheduleDatabase& database, std::string_view uid);
// The appointment with its exceptions and its sync state, in place of any of the same UID.
void replaceAppointment(ScheduleDatabase& database, const Appointment& appointment,
                        const SyncState& state);
// In place of any tombstone of the same href.
void writeTombstone(ScheduleDatabase& database, const SyncTombstone& tombstone);

LocalDateTime momentIn(const ScheduleStatement& row, int column, const std::string& uid,
                       const char* what);
int integerIn(const ScheduleStatement& row, int column, const std::string& uid, const char* what);
// The columns subject .. message from `first` on, as bindFields writes them.
AppointmentFields fieldsIn(const ScheduleStatement& row, int first, const std::string& uid);

} // namespace kelvaro::rows
