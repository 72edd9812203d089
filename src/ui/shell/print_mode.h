#pragma once

#include <QStringList>

#include <optional>

class QTextStream;

namespace kelvaro {

class Clock;

// The read-only command line: "--print essay|jobs|trivia|reminders", with "--format json" and
// "--data DIR". It prints what the essay shows from the data folder (the working directory, or
// DIR) and writes nothing: no window, no single-instance lock, no file touched. A panel or a
// script on a desktop where the essay window cannot live shows it that way.
bool asksToPrint(const QStringList& arguments);

// The exit code: 0 printed, 1 printed what could be read and said on `err` what could not,
// 2 the arguments were wrong (the usage is on `err`).
int runPrintMode(const QStringList& arguments, const Clock& clock, QTextStream& out,
                 QTextStream& err);

} // namespace kelvaro
