// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/startup/calendar_command.h"

#include "core/base/clock.h"
#include "core/schedule/icalendar.h"
#include "core/schedule/occurrences.h"
#include "core/shell/data_paths.h"
#include "core/shell/workspace.h"
#include "core/text/file_io.h"
#include "ui/startup/print_mode.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>
#include <QTextStream>
#include <algorithm>
#include <filesystem>
#include <optional>

namespace kelvaro {

namespace {

namespace fs = std::filesystem;

// The longest run of days one print expands: ten years.
constexpr int mostDays = 3660;

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

fs::path localPath(const QString& path) {
    return fs::path(QFile::encodeName(path).toStdString());
}

int wrong(QTextStream& err, const QString& problem) {
    err << "kelvaro: " << problem << '\n' << commandLineUsage();
    err.flush();
    return 2;
}

int failed(QTextStream& err, const QString& text) {
    err << "kelvaro: " << text << '\n';
    err.flush();
    return 1;
}

// Every option of the command with its value. The program's command line has been judged
// already (readCommandLine); what is left to refuse here is an option of another command.
std::optional<QMap<QString, QString>> readOptions(const QStringList& arguments,
                                                  const QStringList& taken, QTextStream& err) {
    QMap<QString, QString> options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (!taken.contains(argument) || i + 1 >= arguments.size()) {
            wrong(err, QStringLiteral("unexpected argument \"") + argument + QLatin1Char('"'));
            return std::nullopt;
        }
        options.insert(argument, arguments[++i]);
    }
    return options;
}

// The data folder "--data" names, or the working directory; nothing (and the problem said)
// when the folder named does not exist.
std::optional<fs::path> dataRoot(const QMap<QString, QString>& options, QTextStream& err) {
    const QString data = options.value(QStringLiteral("--data"));
    if (data.isEmpty())
        return fs::path();
    if (!QDir(data).exists()) {
        wrong(err,
              QStringLiteral("the data folder \"") + data + QStringLiteral("\" does not exist"));
        return std::nullopt;
    }
    return localPath(data);
}

// Whether the folder holds Kelvaro's data at all; said on `err` when it does not, since a
// command given in the wrong folder would otherwise make an appointments file there.
bool isDataFolder(const Workspace& workspace, QTextStream& err) {
    std::error_code error;
    const fs::path folder = workspace.pathOf(dataPaths::dataFolder);
    if (fs::is_directory(folder, error))
        return true;
    err << "kelvaro: there is no data folder at \"" << fromUtf8(folder.string())
        << "\": start Kelvaro once, or name the folder that holds dat/ with --data DIR\n";
    err.flush();
    return false;
}

// Reads the appointments without making or changing the file: a missing file holds none.
// The failure, empty when they were read.
QString loadForReading(Workspace& workspace) {
    AppointmentStore& store = workspace.appointments();
    std::error_code error;
    if (fs::symlink_status(store.file(), error).type() == fs::file_type::not_found)
        return {};
    try {
        store.load();
    } catch (const std::exception& e) {
        // A file, or a folder, that may not be written has been read all the same, which is
        // all a reader wants.
        const std::string text = e.what();
        if (store.state() == AppointmentStore::State::ReadOnly &&
            text.rfind("Cannot write file", 0) == 0)
            return {};
        return fromUtf8(text);
    }
    return {};
}

LocalDateTime midnightOf(const QDate& date) {
    return {date.year(), date.month(), date.day(), 0, 0, 0};
}

QDate dateOf(const LocalDateTime& moment) {
    return {moment.year, moment.month, moment.day};
}

QString dateText(const LocalDateTime& moment) {
    return dateOf(moment).toString(Qt::ISODate);
}

QString timeText(const LocalDateTime& moment) {
    return QStringLiteral("%1:%2")
        .arg(moment.hour, 2, 10, QLatin1Char('0'))
        .arg(moment.minute, 2, 10, QLatin1Char('0'));
}

QString isoMinute(const LocalDateTime& moment) {
    return dateText(moment) + QLatin1Char('T') + timeText(moment);
}

// "09:00–10:00 Dentist (Main street 4)"; the start's date in front when the print covers
// several days or the occurrence began before the first, the end's when it ends on another
// day; "all day" for an all-day one, with its last day when there are several.
QString textLine(const Occurrence& occurrence, const QDate& first, bool severalDays) {
    const AppointmentFields& fields = occurrence.fields;
    const QDate startDay = dateOf(fields.start);
    QString line;
    if (severalDays || startDay != first)
        line = dateText(fields.start) + QLatin1Char(' ');
    if (fields.allDay) {
        line += QStringLiteral("all day");
        const QDate lastDay = dateOf(fields.end).addDays(-1);
        if (lastDay > startDay)
            line += QStringLiteral(" until ") + lastDay.toString(Qt::ISODate);
    } else {
        line += timeText(fields.start);
        const QDate endDay = dateOf(fields.end);
        if (fields.end == fields.start) {
            // A moment, not a span.
        } else if (endDay == startDay) {
            line += QChar(0x2013) + timeText(fields.end);
        } else if (endDay == startDay.addDays(1) && fields.end.hour == 0 &&
                   fields.end.minute == 0) {
            line += QChar(0x2013) + QStringLiteral("24:00");
        } else {
            line += QChar(0x2013) + dateText(fields.end) + QLatin1Char(' ') + timeText(fields.end);
        }
    }
    line += QLatin1Char(' ') + fromUtf8(fields.subject);
    if (!fields.location.empty())
        line += QStringLiteral(" (") + fromUtf8(fields.location) + QLatin1Char(')');
    return line;
}

} // namespace

int runImport(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    const auto options =
        readOptions(arguments, {QStringLiteral("--import"), QStringLiteral("--data")}, err);
    if (!options)
        return 2;
    const auto root = dataRoot(*options, err);
    if (!root)
        return 2;
    const QString file = options->value(QStringLiteral("--import"));
    Workspace workspace(*root);
    if (!isDataFolder(workspace, err))
        return 1;
    try {
        // A file that cannot be read is said before the appointments file is opened, which
        // the first time makes it.
        readFileBytes(localPath(file));
        workspace.loadAppointments();
        const ImportReport report = importICalendarFile(workspace.appointments(), localPath(file));
        out << fromUtf8(importSummary(report)) << '\n';
        out.flush();
        return report.complete() ? 0 : 1;
    } catch (const std::exception& e) {
        return failed(err, fromUtf8(e.what()));
    }
}

int runExport(const QStringList& arguments, const Clock& clock, QTextStream& out,
              QTextStream& err) {
    const auto options =
        readOptions(arguments, {QStringLiteral("--export"), QStringLiteral("--data")}, err);
    if (!options)
        return 2;
    const auto root = dataRoot(*options, err);
    if (!root)
        return 2;
    const QString file = options->value(QStringLiteral("--export"));
    Workspace workspace(*root);
    if (!isDataFolder(workspace, err))
        return 1;
    if (const QString failure = loadForReading(workspace); !failure.isEmpty())
        return failed(err, failure);
    try {
        exportICalendarFile(workspace.appointments(), localPath(file), clock.now());
    } catch (const std::exception& e) {
        return failed(err, fromUtf8(e.what()));
    }
    const std::size_t count = workspace.appointments().appointments().size();
    out << count << (count == 1 ? " appointment" : " appointments") << " exported to \"" << file
        << "\".\n";
    out.flush();
    return 0;
}

int printAppointments(const QStringList& arguments, const Clock& clock, QTextStream& out,
                      QTextStream& err) {
    const auto options =
        readOptions(arguments,
                    {QStringLiteral("--print"), QStringLiteral("--from"), QStringLiteral("--days"),
                     QStringLiteral("--format"), QStringLiteral("--data")},
                    err);
    if (!options)
        return 2;
    const QString format = options->value(QStringLiteral("--format"), QStringLiteral("text"));
    if (format != QLatin1String("text") && format != QLatin1String("json"))
        return wrong(err, QStringLiteral("the format \"") + format +
                              QStringLiteral("\" is neither text nor json"));
    QDate first = dateOf(clock.now());
    if (options->contains(QStringLiteral("--from"))) {
        const QString from = options->value(QStringLiteral("--from"));
        static const QRegularExpression isoDate(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
        first = isoDate.match(from).hasMatch() ? QDate::fromString(from, Qt::ISODate) : QDate();
        if (!first.isValid())
            return wrong(err, QStringLiteral("--from wants a date as YYYY-MM-DD, not \"") + from +
                                  QLatin1Char('"'));
    }
    int days = 1;
    if (options->contains(QStringLiteral("--days"))) {
        const QString text = options->value(QStringLiteral("--days"));
        bool number = false;
        days = text.toInt(&number);
        if (!number || days < 1 || days > mostDays)
            return wrong(
                err,
                QStringLiteral("--days wants a number of days from 1 to %1, not \"").arg(mostDays) +
                    text + QLatin1Char('"'));
    }
    const auto root = dataRoot(*options, err);
    if (!root)
        return 2;

    Workspace workspace(*root);
    if (const QString failure = loadForReading(workspace); !failure.isEmpty())
        return failed(err, failure);
    std::vector<Occurrence> occurrences =
        occurrencesBetween(workspace.appointments().appointments(), midnightOf(first),
                           midnightOf(first.addDays(days)));
    // Day by day, and on each day what lasts all day before what has a time.
    std::stable_sort(occurrences.begin(), occurrences.end(),
                     [](const Occurrence& a, const Occurrence& b) {
                         const QDate dayA = dateOf(a.fields.start);
                         const QDate dayB = dateOf(b.fields.start);
                         if (dayA != dayB)
                             return dayA < dayB;
                         return a.fields.allDay && !b.fields.allDay;
                     });

    if (format == QLatin1String("json")) {
        QJsonArray array;
        for (const Occurrence& occurrence : occurrences)
            array.append(
                QJsonObject{{QStringLiteral("start"), isoMinute(occurrence.fields.start)},
                            {QStringLiteral("end"), isoMinute(occurrence.fields.end)},
                            {QStringLiteral("allDay"), occurrence.fields.allDay},
                            {QStringLiteral("summary"), fromUtf8(occurrence.fields.subject)},
                            {QStringLiteral("location"), fromUtf8(occurrence.fields.location)}});
        out << QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented));
    } else {
        for (const Occurrence& occurrence : occurrences)
            out << textLine(occurrence, first, days > 1) << '\n';
    }
    out.flush();
    return 0;
}

} // namespace kelvaro
