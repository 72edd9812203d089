// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's menus: the menu bar, the tray icon's menu and the items that act on files.

#include "ui/base/message_service.h"
#include "ui/caldav/calendar_sync_menu.h"
#include "ui/caldav/calendar_sync_runner.h"
#include "ui/schedule/appointment_file_actions.h"
#include "ui/schedule/reminder_center.h"
#include "ui/schedule/schedule_page.h"
#include "ui/shell/main_form.h"
#include "ui/startup/autostart.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QSystemTrayIcon>
#include <QTimer>

namespace kelvaro {

void MainForm::buildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("muMainMenu"));

    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("muFile"));
    QAction* save = file->addAction(QStringLiteral("&Save"), this, &MainForm::muSaveClick);
    save->setObjectName(QStringLiteral("muSave"));
    // One action in both menus, so the tick is the same wherever it is looked at.
    startWithDesktop_ = new QAction(QStringLiteral("Start with the Desktop"), this);
    startWithDesktop_->setObjectName(QStringLiteral("muStartWithDesktop"));
    startWithDesktop_->setCheckable(true);
    connect(startWithDesktop_, &QAction::triggered, this, &MainForm::startWithDesktopClick);
    connect(file, &QMenu::aboutToShow, this, &MainForm::syncStartWithDesktop);
    file->addAction(startWithDesktop_);
    file->addSeparator();
    QAction* exit = file->addAction(QStringLiteral("&Exit"), this, &MainForm::muExitClick);
    exit->setObjectName(QStringLiteral("muExit"));

    desktopMenu_ = bar->addMenu(QStringLiteral("&Desktop"));
    desktopMenu_->setObjectName(QStringLiteral("muDesktop"));

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("muHelp"));
    QAction* about = help->addAction(QStringLiteral("&About"), this, &MainForm::muAboutClick);
    about->setObjectName(QStringLiteral("muAbout"));
}

// iCalendar files carry appointments to and from other calendars.
void MainForm::buildAppointmentFileActions() {
    // After Save, before the program's own items and Exit.
    addAppointmentFileActions(menuBar()->findChild<QMenu*>(QStringLiteral("muFile")),
                              startWithDesktop_, workspace_.appointments(), services_.messages,
                              services_.clock);
}

// The appointments follow one calendar on a CalDAV server: File > "Calendar Sync…" sets it
// up, "Sync Now" asks at once, and a failure shows in the tray's tooltip, never in a box.
void MainForm::buildCalendarSync() {
    auto* sync = new CalendarSyncMenu({workspace_.appointments(), workspace_.settings(),
                                       services_.clock, services_.network, services_.messages},
                                      menuBar()->findChild<QMenu*>(QStringLiteral("muFile")),
                                      startWithDesktop_, tray_, this);
    connect(sync, &CalendarSyncMenu::synced, this, &MainForm::appointmentsChangedElsewhere);
}

void MainForm::buildTray() {
    // The window's own picture, made once in the constructor.
    tray_ = new QSystemTrayIcon(windowIcon(), this);
    tray_->setObjectName(QStringLiteral("TrayIcon"));
    tray_->setToolTip(QStringLiteral("Kelvaro"));
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("TrayPopupMenu"));
    menu->addAction(QStringLiteral("&Show Kelvaro"), this, &MainForm::pmShowUIClick)
        ->setObjectName(QStringLiteral("pmShowUI"));
    menu->addAction(startWithDesktop_);
    connect(menu, &QMenu::aboutToShow, this, &MainForm::syncStartWithDesktop);
    menu->addAction(QStringLiteral("&Exit Kelvaro"), this, &MainForm::pmExitKelvaroClick)
        ->setObjectName(QStringLiteral("pmExitKelvaro"));
    tray_->setContextMenu(menu);
    connect(tray_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason why) {
                if (why == QSystemTrayIcon::Trigger)
                    pmShowUIClick();
            });
}

void MainForm::syncStartWithDesktop() {
    startWithDesktop_->setChecked(Autostart::forThisProgram().isOn());
}

void MainForm::startWithDesktopClick(bool on) {
    guarded(services_.messages, [on] { Autostart::forThisProgram().setOn(on); });
    syncStartWithDesktop();
}

} // namespace kelvaro
