// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/base/clock.h"
#include "core/schedule/appointment_store.h"
#include "ui/caldav/calendar_sync_dialog.h"
#include "ui/network/network_parts.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace kelvaro {

class CalendarSyncRunner;
class MessageService;
struct Settings;

// The appointments follow one calendar on a CalDAV server: File > "Calendar Sync…" sets it
// up, "Sync Now" asks at once, and a failure shows in the tray's tooltip, never in a box.
// Owns the sync's runner (object name "CalendarSyncRunner"), fed by the user's changes.
class CalendarSyncMenu final : public QObject {
    Q_OBJECT

public:
    struct Services {
        AppointmentStore& appointments; // outlives this
        Settings& settings;             // outlives this
        const Clock& clock;
        NetworkPartsSource network;
        MessageService& messages;
    };

    // Puts the two items into `file` before `before`, and words `tray`'s tooltip. The sync
    // starts once the event loop runs, so after the window is up.
    CalendarSyncMenu(Services services, QMenu* file, QAction* before, QSystemTrayIcon* tray,
                     QWidget* window);
    ~CalendarSyncMenu() override;

    CalendarSyncRunner* runner() const { return runner_; }
    // The set-up dialog while it is open.
    CalendarSyncDialog* dialog() const { return dialog_; }

signals:
    // After a sync that ran to its end: the pages show what it brought.
    void synced();

private:
    void configure();
    void setUp();
    void openDialog(NetworkParts* parts, const QString& password);

    Services services_;
    QWidget* window_;
    CalendarSyncRunner* runner_;
    AppointmentStore::ListenerId listener_;
    QPointer<CalendarSyncDialog> dialog_;
};

} // namespace kelvaro
