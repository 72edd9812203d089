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
