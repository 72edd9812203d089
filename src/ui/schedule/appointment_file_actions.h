// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QAction;
class QMenu;

namespace kelvaro {

class AppointmentStore;
class Clock;
class MessageService;

// File > "Import Appointments…" and "Export Appointments…", inserted into `file` before
// `before`, with a separator after them: iCalendar files carry the appointments to and from
// other calendars. Both act on the store alone, so no page is built for them; a schedule page
// shows what an import added as the store announces it. The store, the messages and the clock
// outlive the menu.
void addAppointmentFileActions(QMenu* file, QAction* before, AppointmentStore& store,
                               MessageService& messages, const Clock& clock);

} // namespace kelvaro
