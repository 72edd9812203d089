// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Internal to the appointments store: what it checks and tidies in every appointment it is
// given (the public check is checkAppointment in appointment_store.h).

#include "core/schedule/appointment.h"

#include <string>

namespace kelvaro {

// The longest reminder an appointment may have, a year ahead. The appointment dialog
// offers the same range, so a reminder read from a file survives the next edit.
inline constexpr int maxReminderMinutes = 525600;

} // namespace kelvaro

namespace kelvaro::detail {

// Times to the minute: seconds are dropped from every time an appointment holds.
Appointment normalised(Appointment appointment);
// "The appointment \"<subject>\"", or "The appointment" without a subject, for messages.
std::string describe(const Appointment& appointment);

} // namespace kelvaro::detail
