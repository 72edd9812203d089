// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/schedule/appointment.h"

#include <optional>
#include <set>
#include <vector>

namespace kelvaro {

// A reminder falls due its advance time before its occurrence starts. The caller keeps
// what it has shown: a "handled up to" moment (pass it as `after` or `since`) and, for
// reminders it snoozed or the user dismissed out of order, their occurrences as
// `acknowledged`, so that no shown reminder comes again.
struct DueReminder {
    LocalDateTime moment;
    Occurrence occurrence;

    bool operator==(const DueReminder&) const = default;
};

// A reminder put off until a later moment, kept across a restart by its occurrence: what it
// shows then is the appointment as it is by that time.
struct SnoozedReminder {
    OccurrenceKey key;
    LocalDateTime until;

    bool operator==(const SnoozedReminder&) const = default;
};

// The snoozed reminders whose occurrence still exists, each due at its `until`; those whose
// appointment or occurrence was deleted meanwhile are left out.
std::vector<DueReminder> snoozedReminders(const std::vector<Appointment>& appointments,
                                          const std::vector<SnoozedReminder>& snoozed);

// The first moment after `after` at which a reminder not acknowledged falls due; nothing
// when none ever will.
std::optional<LocalDateTime> nextReminderMoment(const std::vector<Appointment>& appointments,
                                                const LocalDateTime& after,
                                                const std::set<OccurrenceKey>& acknowledged = {});

// Every reminder not acknowledged that fell due in (since, now], by moment: what came due
// while the program was not running or the machine slept is returned together.
std::vector<DueReminder> dueReminders(const std::vector<Appointment>& appointments,
                                      const LocalDateTime& since, const LocalDateTime& now,
                                      const std::set<OccurrenceKey>& acknowledged = {});

} // namespace kelvaro
