// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/startup/print_mode.h"

#include "core/base/clock.h"
#include "core/essay/compose_essay.h"
#include "core/shell/workspace.h"
#include "ui/base/settings_store.h"
#include "ui/calendar/lunar_today_label.h"
#include "ui/startup/calendar_command.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace kelvaro {

namespace {

// Besides --help, this text follows every wrong-arguments message on standard error, both from
// answerCommandLine and from runPrintMode's own checks.
const QString usage = QStringLiteral(
    "Usage: kelvaro [Qt options]\n"
    "       kelvaro --print essay|jobs|trivia|reminders [--format text|json] [--data DIR]\n"
    "       kelvaro --print appointments [--from YYYY-MM-DD] [--days N] [--format text|json]\n"
    "               [--data DIR]\n"
    "       kelvaro --import FILE.ics [--data DIR]\n"
    "       kelvaro --export FILE.ics [--data DIR]\n"
    "       kelvaro --help\n"
    "       kelvaro --version\n"
    "\n"
    "Without options, starts Kelvaro in the working directory, the folder that holds dat/ (the\n"
    "launcher starts it in the data folder), or brings its window to the front when it runs.\n"
    "\n"
    "  --print WHAT     prints from the data folder what the essay on the desktop or the\n"
    "                   schedule shows, without starting the window and without writing:\n"
    "                   essay: the essay's lines; jobs, trivia: the open rows of the list\n"
    "                   (json: every row, with \"done\"); reminders: today's date and the\n"
    "                   anniversary reminders; appointments: the appointments of the day,\n"
    "                   on this computer's clock, all-day ones first\n"
    "  --from DATE      with --print appointments: from that day instead of today\n"
    "  --days N         with --print appointments: N days (1 to 3660) instead of one\n"
    "  --format FORMAT  with --print: text (the default), or json, an array of\n"
    "                   {\"section\", \"text\", \"done\"} objects; for appointments, of\n"
    "                   {\"start\", \"end\", \"allDay\", \"summary\", \"location\"} objects, the\n"
    "                   times as YYYY-MM-DDTHH:MM (an all-day one ends at the next midnight)\n"
    "  --import FILE    adds the events of an iCalendar file that are not there yet to the\n"
    "                   appointments, as File > Import Appointments does, and prints what\n"
    "                   was imported and what was refused; a running Kelvaro shows them\n"
    "  --export FILE    writes every appointment into an iCalendar file\n"
    "  --data DIR       with --print, --import or --export: the data folder DIR instead of\n"
    "                   the working directory\n"
    "  -h, --help       prints this text\n"
    "  --version        prints the version\n"
    "\n"
    "Qt options, for the window: -platform NAME, -platformpluginpath PATH,\n"
    "-platformtheme NAME, -plugin NAME, -display DISPLAY, -geometry GEOMETRY,\n"
    "-qwindowgeometry GEOMETRY, -qwindowtitle TITLE, -qwindowicon FILE, -style STYLE,\n"
    "-stylesheet FILE, -session ID, -reverse, -widgetcount.\n"
    "\n"
    "Exit status: 0 done; 1 --print printed what it could read and said on standard error\n"
    "what it could not, --import refused an event or could not read the file, or a file\n"
    "could not be read or written; 2 wrong arguments.\n");

// Qt's own options for the window, which QApplication takes off the command line; Qt also
// takes them with two dashes, and some as "-name=value".
const QStringList qtOptionsWithValue{
    QStringLiteral("platform"),        QStringLiteral("platformpluginpath"),
    QStringLiteral("platformtheme"),   QStringLiteral("plugin"),
    QStringLiteral("display"),         QStringLiteral("geometry"),
    QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowtitle"),
    QStringLiteral("qwindowicon"),     QStringLiteral("style"),
    QStringLiteral("stylesheet"),      QStringLiteral("session")};
// These take no value, so the parser skips nothing after them.
const QStringList qtFlags{QStringLiteral("reverse"), QStringLiteral("widgetcount")};
// Only these two may be written as "-name=value". "-platform=xcb" yields an empty name here and is
// then reported as an unknown option.
const QStringList qtOptionsWithJoinedValue{QStringLiteral("style"), QStringLiteral("stylesheet")};

// The name of a Qt option ("-style", "--style", "-style=fusion" give "style"), empty for
// anything else.
QString qtOptionName(const QString& argument) {
    // A word without a leading dash is never a Qt option, so it is left for the caller to judge.
    if (!argument.startsWith(QLatin1Char('-')))
        return {};
    // Strips one or two dashes. "---style" leaves "-style", which no list holds, so it gives an
    // empty name.
    QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    const qsizetype equals = name.indexOf(QLatin1Char('='));
    // For "--style=fusion", name is "style=fusion" and the '=' is at 5. "style" is in the joined
    // list, so "style" is returned.
    if (equals >= 0)
        return qtOptionsWithJoinedValue.contains(name.left(equals)) ? name.left(equals) : QString();
    // Without '=', the name must be in one of the two lists, valued or flag.
    return qtOptionsWithValue.contains(name) || qtFlags.contains(name) ? name : QString();
}

// One printed row. `section` is "calendar" or the list's name. `done` comes only from a list row's
// tick, and text output skips rows that have it.
struct Entry {
    QString section;
    QString text;
    bool done = false;
};

// Passes the size as well, so the whole std::string is converted, embedded null bytes included.
QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

// Walks the arguments once, noting what it sees, and judges the combination afterwards. --help
// outranks every fault, and any fault outranks --version and the commands.
CommandLine readCommandLine(const QStringList& arguments) {
    // What the program is asked to do instead of starting the window, each with its value.
    static const QStringList commands{QStringLiteral("--print"), QStringLiteral("--import"),
                                      QStringLiteral("--export")};
    // Options of --print alone, and --data, which each of them takes.
    static const QStringList printOptions{QStringLiteral("--format"), QStringLiteral("--from"),
                                          QStringLiteral("--days")};
    static const QString data = QStringLiteral("--data");
    bool help = false;
    bool version = false;
    QString command;
    // Only the first such argument is kept, to name it in the message.
    QString printOnly; // a print option given without --print
    bool dataGiven = false;
    QString windowOnly;
    QString problem;
    // Only the first fault is kept, so the message names the earliest problem found.
    const auto wrong = [&problem](const QString& text) {
        if (problem.isEmpty())
            problem = text;
    };
    // Index 0 is the program itself.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // A value exists only if another argument follows. A trailing "--days" has none.
        const bool hasValue = i + 1 < arguments.size();
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h")) {
            help = true;
        } else if (argument == QLatin1String("--version")) {
            version = true;
        } else if (commands.contains(argument) || printOptions.contains(argument) ||
                   argument == data) {
            // Even without a value, `i` is still advanced below, which simply ends the loop.
            if (!hasValue)
                wrong(argument + QStringLiteral(" needs a value"));
            if (commands.contains(argument)) {
                // A repeated command and two different commands get different messages; neither
                // replaces the first command.
                if (command == argument)
                    wrong(argument + QStringLiteral(" is given twice"));
                else if (!command.isEmpty())
                    wrong(command + QStringLiteral(" and ") + argument +
                          QStringLiteral(" cannot go together"));
                else
                    command = argument;
            } else if (argument == data) {
                dataGiven = true;
            } else if (printOnly.isEmpty()) {
                // Only the first print option is remembered.
                printOnly = argument;
            }
            // The next argument is taken as the value whatever it is. In "--print --help",
            // "--help" is the value and `help` stays false.
            ++i;
        } else if (const QString name = qtOptionName(argument); !name.isEmpty()) {
            // The first window option is remembered for the message at the end.
            if (windowOnly.isEmpty())
                windowOnly = argument;
            // "-style fusion" skips "fusion". "-style=fusion" and the flags skip nothing.
            if (!argument.contains(QLatin1Char('=')) && qtOptionsWithValue.contains(name)) {
                if (!hasValue)
                    wrong(argument + QStringLiteral(" needs a value"));
                ++i;
            }
        } else {
            // Anything left is refused: with a dash as an unknown option, otherwise as an
            // unexpected argument.
            wrong(argument.startsWith(QLatin1Char('-'))
                      ? QStringLiteral("unknown option \"") + argument + QLatin1Char('"')
                      : QStringLiteral("unexpected argument \"") + argument + QLatin1Char('"'));
        }
    }
    // Asked for the usage, the program says how it is used, whatever else is there.
    if (help)
        return {CommandLine::Request::Help, {}};
    // Qt options only make sense when the window starts. They are not accepted beside --print,
    // --import or --export.
    if (!command.isEmpty() && !windowOnly.isEmpty())
        wrong(windowOnly + QStringLiteral(" is an option of the window, not of ") + command);
    // "--import x.ics --days 3" gives "--days goes with --print".
    if (command != QLatin1String("--print") && !printOnly.isEmpty())
        wrong(printOnly + QStringLiteral(" goes with --print"));
    // --data alone would start the window, which takes the working directory instead.
    if (command.isEmpty() && dataGiven)
        wrong(data + QStringLiteral(" goes with --print, --import or --export"));
    // --version with a command or a Qt option is a fault. With --help it never gets here, since
    // help already returned.
    if (version && (!command.isEmpty() || !windowOnly.isEmpty()))
        wrong(QStringLiteral("--version goes alone"));
    if (!problem.isEmpty())
        return {CommandLine::Request::Wrong, problem};
    if (version)
        return {CommandLine::Request::Version, {}};
    if (command == QLatin1String("--print"))
        return {CommandLine::Request::Print, {}};
    if (command == QLatin1String("--import"))
        return {CommandLine::Request::Import, {}};
    if (command == QLatin1String("--export"))
        return {CommandLine::Request::Export, {}};
    // No command and no --version: the window starts, and Qt's options stay on the line for
    // QApplication.
    return {CommandLine::Request::Window, {}};
}

QString commandLineUsage() {
    return usage;
}

QString versionLine() {
    // The macro is joined to the literal at compile time, so it must expand to a string literal.
    return QStringLiteral("kelvaro " KELVARO_VERSION);
}

// Answers Help and Version on `out` with 0. Every other request is reported as Wrong on `err` with
// 2, so only those three should be passed in.
int answerCommandLine(const CommandLine& commandLine, QTextStream& out, QTextStream& err) {
    if (commandLine.request == CommandLine::Request::Help) {
        out << usage;
        out.flush();
        return 0;
    }
    if (commandLine.request == CommandLine::Request::Version) {
        out << versionLine() << '\n';
        out.flush();
        return 0;
    }
    // The problem comes first, then the usage, so the cause is read before the long text.
    err << "kelvaro: " << commandLine.problem << '\n' << usage;
    err.flush();
    return 2;
}

// The word right after --print picks the path. "appointments" goes to printAppointments with the
// untouched arguments, and every other kind is parsed again here.
int runPrintMode(const QStringList& arguments, const Clock& clock, QTextStream& out,
                 QTextStream& err) {
    // printAt > 0 because index 0 is the program, never an option.
    const qsizetype printAt = arguments.indexOf(QStringLiteral("--print"));
    if (printAt > 0 && arguments.value(printAt + 1) == QLatin1String("appointments"))
        return printAppointments(arguments, clock, out, err);
    QString what;
    QString format = QStringLiteral("text");
    QString data;
    // A repeated option takes its last value: "--format json --format text" prints text.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        // A trailing option with no value falls to the unknown-argument branch.
        if (argument == QLatin1String("--print") && hasValue)
            what = arguments[++i];
        else if (argument == QLatin1String("--format") && hasValue)
            format = arguments[++i];
        else if (argument == QLatin1String("--data") && hasValue)
            data = arguments[++i];
        else if (argument == QLatin1String("--from") || argument == QLatin1String("--days")) {
            // --from and --days mean something only for appointments, which returned above.
            err << "kelvaro: " << argument << " goes with --print appointments\n" << usage;
            return 2;
        } else {
            err << "kelvaro: unknown argument \"" << argument << "\"\n" << usage;
            return 2;
        }
    }
    // An empty or unknown kind, like a format other than text or json, gets only the usage and
    // exit 2.
    static const QStringList kinds{QStringLiteral("essay"), QStringLiteral("jobs"),
                                   QStringLiteral("trivia"), QStringLiteral("reminders")};
    if (!kinds.contains(what) ||
        (format != QLatin1String("text") && format != QLatin1String("json"))) {
        err << usage;
        return 2;
    }
    // A data folder that does not exist is an argument fault (2), not a read failure (1).
    if (!data.isEmpty() && !QDir(data).exists()) {
        err << "kelvaro: the data folder \"" << data << "\" does not exist\n";
        return 2;
    }

    // An empty path stands for no --data. A given folder is converted with Qt's local file-name
    // encoding.
    Workspace workspace(data.isEmpty()
                            ? std::filesystem::path()
                            : std::filesystem::path(QFile::encodeName(data).toStdString()));
    // Failures are gathered rather than thrown. Whatever could be read is still printed, and the
    // exit code becomes 1.
    std::vector<std::string> failures;
    try {
        // Settings that cannot be read are reported, and printing goes on without them.
        SettingsStore().load(workspace.settings());
    } catch (const std::exception& e) {
        failures.emplace_back(e.what());
    }
    // One instant is shared by loading, the essay input and the date label, so they all agree on
    // the day.
    const LocalDateTime now = clock.now();
    for (std::string& failure : workspace.loadForReading(now))
        failures.push_back(std::move(failure));

    std::vector<Entry> entries;
    std::vector<std::string> essayLines;
    const EssayInput input =
        workspace.essayInput(now, LunarTodayLabel::shortDateText(now).toStdString());
    // For the essay, entries feed the JSON form and the composed lines feed the text form.
    if (what == QLatin1String("essay")) {
        for (const EssayItem& item : essayItems(input))
            entries.push_back({fromUtf8(item.section), fromUtf8(item.text), false});
        essayLines = composeEssay(input);
    } else if (what == QLatin1String("reminders")) {
        // The date label comes first, then each reminder line, all under "calendar".
        entries.push_back({QStringLiteral("calendar"), fromUtf8(input.dateLabel), false});
        for (const std::string& line : workspace.reminderLines())
            entries.push_back({QStringLiteral("calendar"), fromUtf8(line), false});
    } else {
        // Every row, not only those the essay looks at.
        if (what == QLatin1String("jobs")) {
            for (const EssayRow& row : workspace.jobList().essayRows())
                entries.push_back({what, fromUtf8(row.caption), row.ticked});
        } else {
            for (const TriviaRow& row : workspace.trivia().rows())
                entries.push_back({what, fromUtf8(row.caption), row.ticked});
        }
    }

    // JSON lists every entry, done ones included, with "done" telling them apart.
    if (format == QLatin1String("json")) {
        QJsonArray array;
        for (const Entry& entry : entries)
            array.append(QJsonObject{{QStringLiteral("section"), entry.section},
                                     {QStringLiteral("text"), entry.text},
                                     {QStringLiteral("done"), entry.done}});
        out << QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented));
    } else if (!essayLines.empty()) {
        // The essay's text form is its composed lines. If none were composed, the entries' open
        // rows are printed instead.
        for (const std::string& line : essayLines)
            out << fromUtf8(line) << '\n';
    } else {
        // A panel shows what is still to do.
        for (const Entry& entry : entries)
            if (!entry.done)
                out << entry.text << '\n';
    }
    // Standard output is flushed before the failures, so the messages follow what was printed.
    out.flush();
    for (const std::string& failure : failures)
        err << "kelvaro: " << fromUtf8(failure) << '\n';
    err.flush();
    // Any failure, from settings or from loading, makes the exit code 1 even though output was
    // printed.
    return failures.empty() ? 0 : 1;
}

} // namespace kelvaro
