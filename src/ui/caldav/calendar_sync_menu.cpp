// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/caldav/calendar_sync_menu.h"

#include "core/shell/settings.h"
#include "ui/base/message_service.h"
#include "ui/caldav/calendar_sync_runner.h"

#include <QAction>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

namespace kelvaro {

CalendarSyncMenu::CalendarSyncMenu(Services services, QMenu* file, QAction* before,
                                   QSystemTrayIcon* tray, QWidget* window)
    : QObject(window), services_(std::move(services)), window_(window),
      runner_(new CalendarSyncRunner(services_.appointments, services_.clock, this)) {
    runner_->setObjectName(QStringLiteral("CalendarSyncRunner"));
    listener_ = services_.appointments.addChangeListener(
        [runner = runner_](AppointmentStore::ChangeOrigin origin) {
            // What another program wrote into the file waits to go out too.
            if (origin != AppointmentStore::ChangeOrigin::Server)
                runner->localChange();
        });
    connect(runner_, &CalendarSyncRunner::synced, this, &CalendarSyncMenu::synced);
    // The runner words the tray's tooltip: "failed" only when a sync failed, otherwise what
    // went out and which appointments the server refused.
    connect(runner_, &CalendarSyncRunner::toolTipChanged, tray,
            [tray](const QString& tip) { tray->setToolTip(tip); });
    // Once the loop runs the settings are read and the window is up.
    QTimer::singleShot(0, this, [this] {
        configure();
        runner_->started();
    });

    auto* setUp = new QAction(QStringLiteral("Calendar Sync\u2026"), window);
    setUp->setObjectName(QStringLiteral("muCalendarSync"));
    file->insertAction(before, setUp);
    connect(setUp, &QAction::triggered, this, &CalendarSyncMenu::setUp);
    auto* now = new QAction(QStringLiteral("Sync &Now"), window);
    now->setObjectName(QStringLiteral("muSyncNow"));
    file->insertAction(before, now);
    file->insertSeparator(before);
    connect(now, &QAction::triggered, runner_, &CalendarSyncRunner::syncNow);
}

// The store outlives the window: it must not tell a runner that is gone.
CalendarSyncMenu::~CalendarSyncMenu() {
    services_.appointments.removeChangeListener(listener_);
}

void CalendarSyncMenu::configure() {
    const QString url = QString::fromStdString(services_.settings.caldavUrl);
    const QString user = QString::fromStdString(services_.settings.caldavUser);
    runner_->setCollection(
        url.toStdString(), [this, url, user](CalendarSyncRunner::TransportReady ready) {
            QString error;
            NetworkParts* parts = services_.network(&error);
            if (!parts) {
                ready(std::make_unique<UnavailableTransport>(error));
                return;
            }
            // Read at each sync, so a password changed in the secret store counts at once.
            parts->readCalendarPassword(
                url, user, runner_,
                [parts, user, ready = std::move(ready)](std::optional<QString> password,
                                                        const QString&) {
                    ready(parts->httpTransport(user, password.value_or(QString())));
                });
        });
}

void CalendarSyncMenu::setUp() {
    if (dialog_) {
        dialog_->raise();
        dialog_->activateWindow();
        return;
    }
    QString error;
    NetworkParts* parts = services_.network(&error);
    if (!parts) {
        services_.messages.showError(QStringLiteral("The calendar sync cannot be set up: ") +
                                     error);
        return;
    }
    parts->readCalendarPassword(QString::fromStdString(services_.settings.caldavUrl),
                                QString::fromStdString(services_.settings.caldavUser), this,
                                [this, parts](std::optional<QString> password, const QString&) {
                                    openDialog(parts, password.value_or(QString()));
                                });
}

void CalendarSyncMenu::openDialog(NetworkParts* parts, const QString& password) {
    if (dialog_)
        return;
    auto* dialog = new CalendarSyncDialog(
        QString::fromStdString(services_.settings.caldavUrl),
        QString::fromStdString(services_.settings.caldavUser), password,
        [parts](const QString& user, const QString& password) {
            return parts->httpTransport(user, password);
        },
        window_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog_ = dialog;
    connect(dialog, &QDialog::accepted, this, [this, parts, dialog] {
        services_.settings.caldavUrl = dialog->url().toStdString();
        services_.settings.caldavUser = dialog->user().toStdString();
        parts->writeCalendarPassword(
            dialog->url(), dialog->user(), dialog->password(), this, [this](const QString& kept) {
                if (!kept.isEmpty())
                    services_.messages.showError(
                        QStringLiteral("The password cannot be kept in the desktop's secret "
                                       "store: ") +
                        kept);
                configure();
                runner_->syncNow();
            });
    });
    // Window-modal, without a loop of its own: the sync and the window go on meanwhile.
    dialog->open();
}

} // namespace kelvaro
