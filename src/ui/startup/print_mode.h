// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <optional>

class QTextStream;

namespace kelvaro {

class Clock;

// What the command line asks for, decided from the arguments alone, before anything needs a
// window or a display: the window (with Qt's own options for it), the read-only print, an
// import or an export of appointments, the usage, the version, or nothing because an
// argument is wrong.
struct CommandLine {
    enum class Request { Window, Print, Import, Export, Help, Version, Wrong };
    Request request = Request::Window;
    // For Wrong: which argument, and what is wrong with it.
    QString problem;
};
CommandLine readCommandLine(const QStringList& arguments);

// Every option the program takes, with the exit codes.
QString commandLineUsage();

// "kelvaro <version>", the line --version prints.
QString versionLine();

// For Help, Version and Wrong: the usage or the version line on `out` and 0, or the problem and
// the usage on `err` and 2.
int answerCommandLine(const CommandLine& commandLine, QTextStream& out, QTextStream& err);

// The read-only command line: "--print essay|jobs|trivia|reminders", with "--format json" and
// "--data DIR"; "--print appointments" is printAppointments' (calendar_command.h). It prints what
// the essay shows from the data folder (the working directory, or DIR) and writes nothing: no
// window, no single-instance lock, no file touched. A panel or a script on a desktop where the
// essay window cannot live shows it that way.

// The exit code: 0 printed, 1 printed what could be read and said on `err` what could not,
// 2 the arguments were wrong (the usage is on `err`).
int runPrintMode(const QStringList& arguments, const Clock& clock, QTextStream& out,
                 QTextStream& err);

} // namespace kelvaro
