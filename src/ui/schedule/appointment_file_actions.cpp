// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/schedule/appointment_file_actions.h"

#include "core/base/clock.h"
#include "core/schedule/appointment_store.h"
#include "core/schedule/icalendar.h"
#include "ui/base/message_service.h"

#include <QAction>
#include <QMenu>

namespace kelvaro {

namespace {

// Qt file dialog filters, separated by ";;"; the first entry is the one offered first.
const QString filter = QStringLiteral("iCalendar files (*.ics);;All files (*)");

// Adds the events the store does not hold yet and says how many; an import that left some
// out says so as an error, naming them.
void importAppointments(AppointmentStore& store, MessageService& messages, const QString& path) {
    // importSummary gives the same text whether the import is complete or not; complete() only
    // decides how it is shown.
    const ImportReport report = importICalendarFile(store, path.toStdString());
    const QString text = QString::fromStdString(importSummary(report));
    if (report.complete())
        messages.showInformation(text);
    else
        messages.showError(text);
}

} // namespace

void addAppointmentFileActions(QMenu* file, QAction* before, AppointmentStore& store,
                               MessageService& messages, const Clock& clock) {
    // Both actions are children of the menu and go in before `before`, in this order, followed by
    // a separator. The menu then reads Import, Export, separator, `before`.
    auto* import = new QAction(QStringLiteral("Import Appointments\u2026"), file);
    import->setObjectName(QStringLiteral("muImportAppointments"));
    file->insertAction(before, import);
    // The closures hold references to the store, the message service and the clock, so these must
    // outlive the menu. The menu is the connection's context, so the connection ends with the
    // menu.
    QObject::connect(import, &QAction::triggered, file, [&store, &messages] {
        const QString path =
            messages.chooseFileToOpen(QStringLiteral("Import Appointments"), filter);
        // An empty path means the choice was cancelled, and nothing is done.
        if (!path.isEmpty())
            guarded(messages, [&] { importAppointments(store, messages, path); });
    });

    auto* exportTo = new QAction(QStringLiteral("Export Appointments\u2026"), file);
    exportTo->setObjectName(QStringLiteral("muExportAppointments"));
    file->insertAction(before, exportTo);
    // The export passes clock.now() from the moment of each export to exportICalendarFile.
    QObject::connect(exportTo, &QAction::triggered, file, [&store, &messages, &clock] {
        const QString path = messages.chooseFileToSave(QStringLiteral("Export Appointments"),
                                                       QStringLiteral("appointments.ics"), filter);
        if (!path.isEmpty())
            guarded(messages, [&] { exportICalendarFile(store, path.toStdString(), clock.now()); });
    });
    file->insertSeparator(before);
}

} // namespace kelvaro
