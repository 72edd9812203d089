// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

class QTextStream;

namespace kelvaro {

class Clock;

// The appointments from the command line, with no window and no display: iCalendar files
// into and out of the data folder's appointments file, and the appointments of some days
// printed. The data folder is the working directory, or the one "--data DIR" names. Each
// returns the exit code: 0 done, 1 done in part or not at all (said on `err`), 2 the
// arguments were wrong (the usage is on `err`).

// "--import FILE [--data DIR]": the events of the file that are not here yet, as File >
// Import Appointments adds them. The summary, refusals included, goes to `out`; 0 only when
// nothing was refused.
//
// A running Kelvaro on the same folder is no obstacle: the appointments file is a database
// written in transactions, never rewritten whole, and the running program reads it again
// when another program changed it. So the import neither takes nor asks for the data
// folder's lock, which keeps apart the programs that write the lists and documents whole.
int runImport(const QStringList& arguments, QTextStream& out, QTextStream& err);

// "--export FILE [--data DIR]": every appointment into the file, as File > Export
// Appointments writes it. Reads the appointments file without changing it.
int runExport(const QStringList& arguments, const Clock& clock, QTextStream& out, QTextStream& err);

// "--print appointments [--from YYYY-MM-DD] [--days N] [--format text|json] [--data DIR]":
// the occurrences of N days (1 unless given) from that day (today unless given), on the
// user's clock, all-day ones first on each day. Reads the appointments file without
// changing it; without one, prints none.
int printAppointments(const QStringList& arguments, const Clock& clock, QTextStream& out,
                      QTextStream& err);

} // namespace kelvaro
