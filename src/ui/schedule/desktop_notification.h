#pragma once

#include "core/schedule/appointment_reminders.h"

#include <vector>

namespace kelvaro {

// Hands each reminder to the desktop's notification service (freedesktop.org, over the
// session bus). False when no service runs or it refused one: the caller shows them itself.
bool notifyDesktop(const std::vector<DueReminder>& reminders);

} // namespace kelvaro
