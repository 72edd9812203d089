// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/shell/data_paths.h"
#include "core/xml/xml_read_ahead.h"
#include "desk/x11_desk_layer.h"
#include "ui/base/message_service.h"
#include "ui/base/system_clock.h"
#include "ui/network/network_parts_module.h"
#include "ui/review/review_charts_module.h"
#include "ui/shell/main_form.h"
#include "ui/startup/calendar_command.h"
#include "ui/startup/font_setup.h"
#include "ui/startup/lean_style.h"
#include "ui/startup/print_mode.h"
#include "ui/startup/session_guard.h"
#include "ui/startup/single_instance.h"
#include "ui/startup/startup_probe.h"

#include <QApplication>
#include <QDesktopServices>
#include <QSessionManager>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTextStream>
#include <utility>

int main(int argc, char* argv[]) {
    kelvaro::probeMark("main");
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Answered from the arguments alone: without a display, Qt would end the program before a
    // word of the usage, and a wrong option would otherwise start the whole program.
    const kelvaro::CommandLine commandLine = kelvaro::readCommandLine(arguments);
    if (commandLine.request == kelvaro::CommandLine::Request::Help ||
        commandLine.request == kelvaro::CommandLine::Request::Version ||
        commandLine.request == kelvaro::CommandLine::Request::Wrong) {
        QTextStream out(stdout);
        QTextStream err(stderr);
        return kelvaro::answerCommandLine(commandLine, out, err);
    }
    // The read-only print: no display, no lock, no window, nothing written.
    if (commandLine.request == kelvaro::CommandLine::Request::Print) {
        QCoreApplication core(argc, argv);
        kelvaro::SystemClock clock;
        QTextStream out(stdout);
        QTextStream err(stderr);
        return kelvaro::runPrintMode(arguments, clock, out, err);
    }
    // The appointments to and from an iCalendar file: no display, no window, and no lock,
    // since a running window reads again what the import wrote (calendar_command.h).
    if (commandLine.request == kelvaro::CommandLine::Request::Import ||
        commandLine.request == kelvaro::CommandLine::Request::Export) {
        QCoreApplication core(argc, argv);
        kelvaro::SystemClock clock;
        QTextStream out(stdout);
        QTextStream err(stderr);
        return commandLine.request == kelvaro::CommandLine::Request::Import
                   ? kelvaro::runImport(arguments, out, err)
                   : kelvaro::runExport(arguments, clock, out, err);
    }

    // Read beside the connection to the display.
    kelvaro::FontSetup fonts;

    // The essay lives on the X11 desktop: in a Wayland session, run through XWayland.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    // Before the first text, and before any end of the program.
    fonts.finish();
    kelvaro::probeMark("application");
    QApplication::setStyle(new kelvaro::LeanStyle(QApplication::style()->name()));
    QApplication::setApplicationName(QStringLiteral("Kelvaro"));
    QApplication::setOrganizationName(QStringLiteral("Ostrafen"));
    QApplication::setDesktopFileName(QStringLiteral("kelvaro"));
    // Closing the window only hides it; the program ends through its own exit paths.
    QApplication::setQuitOnLastWindowClosed(false);

    // One instance per user: a second start brings the running window to the front and
    // ends, so a window hidden without a tray to restore it is never out of reach.
    kelvaro::SingleInstance instance(kelvaro::SingleInstance::defaultFolder());
    if (!instance.acquire())
        return 0;

    // The places decide what the Jobs page of the first frame shows: their parse, and that
    // of the jobs, runs beside the building of the window, whose workspace then loads them.
    kelvaro::XmlReadAhead readAhead({kelvaro::dataPaths::places, kelvaro::dataPaths::jobs});

    const QString ownFolder = QApplication::applicationDirPath();

    kelvaro::BoxMessageService messages;
    kelvaro::SystemClock clock;
    kelvaro::X11DeskLayer desk;
    // The program's data outlives the window that shows it.
    kelvaro::Workspace workspace;
    workspace.useReadAhead(std::move(readAhead));
    kelvaro::MainForm form(
        {messages, desk, clock, [](const QUrl& url) { QDesktopServices::openUrl(url); },
         [] { return QSystemTrayIcon::isSystemTrayAvailable(); },
         kelvaro::reviewChartsFromModule(ownFolder), kelvaro::networkPartsFromModule(ownFolder)},
        workspace);
    QObject::connect(&instance, &kelvaro::SingleInstance::showRequested, &form,
                     &kelvaro::MainForm::pmShowUIClick);
    // The end may come while a box of the start-up is open: its own event loop would swallow
    // the quit, and the main loop would then never end.
    bool ending = false;
    QObject::connect(&form, &kelvaro::MainForm::exitRequested, &app, [&ending, &messages] {
        ending = true;
        messages.silence();
    });
    QObject::connect(&form, &kelvaro::MainForm::exitRequested, &app, &QApplication::quit,
                     Qt::QueuedConnection);

    kelvaro::probeMark("window");
    kelvaro::SessionGuard session;
    QObject::connect(&session, &kelvaro::SessionGuard::sessionEnding, &form,
                     &kelvaro::MainForm::endSession);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &form,
                     [&form](QSessionManager&) { form.endSession(); });

    QObject::connect(&form, &kelvaro::MainForm::startCompleted, &app, &kelvaro::probeStartComplete);
    form.formCreateAroundFirstFrame();
    kelvaro::probeMark("loaded");
    if (ending)
        return 0;
    // What waits for the first frame runs in the reverse order it was asked for: the probe
    // marks the frame, the socket listens, and the start asked above is completed.
    instance.listenOnceShown(&form);
    kelvaro::probeFirstFrame(&form);
    form.show();
    kelvaro::probeMark("shown");
    return app.exec();
}
