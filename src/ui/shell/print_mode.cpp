/*
 * Answers a command-line print request without a window. The arguments give a kind, a format and
 * an optional data folder; settings and workspace data are loaded for reading while failures are
 * collected; the entries of the chosen kind are gathered and written to out as JSON or text. Load
 * failures never stop the print: they are reported on err afterwards and make the exit code 1.
 */
#include "ui/shell/print_mode.h"

#include "core/essay/compose_essay.h"
#include "core/shell/clock.h"
#include "core/shell/workspace.h"
#include "ui/calendar/lunar_today_label.h"
#include "ui/shell/settings_store.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace kelvaro {

namespace {

const QString usage = QStringLiteral(
    "Usage: kelvaro --print essay|jobs|trivia|reminders [--format text|json] [--data DIR]\n"
    "Prints what the essay on the desktop shows, from the data folder (the working directory,\n"
    "or DIR, the folder that holds dat/), without starting the window and without writing.\n"
    "essay: the essay's lines. jobs, trivia: the open rows of the list (json: every row, with\n"
    "\"done\"). reminders: today's date and the anniversary reminders.\n"
    "json: an array of {\"section\", \"text\", \"done\"} objects.\n");

// One printed row. section is the essay section, "calendar", or the list kind; done appears only
// in JSON, and the text output skips done rows.
struct Entry {
    QString section;
    QString text;
    bool done = false;
};

// The explicit size passes the whole std::string, embedded nulls included, without relying on a
// terminator.
QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

bool asksToPrint(const QStringList& arguments) {
    // Only the presence of the option matters here; runPrintMode checks the rest.
    return arguments.contains(QStringLiteral("--print"));
}

int runPrintMode(const QStringList& arguments, const Clock& clock, QTextStream& out,
                 QTextStream& err) {
    QString what;
    QString format = QStringLiteral("text");
    QString data;
    // Index 0 is the program name. Each option consumes the next argument, and a repeated option
    // keeps its last value. An option with no value falls to the unknown-argument branch: "--print
    // jobs --format" exits with 2.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (argument == QLatin1String("--print") && hasValue)
            what = arguments[++i];
        else if (argument == QLatin1String("--format") && hasValue)
            format = arguments[++i];
        else if (argument == QLatin1String("--data") && hasValue)
            data = arguments[++i];
        else {
            err << "kelvaro: unknown argument \"" << argument << "\"\n" << usage;
            return 2;
        }
    }
    static const QStringList kinds{QStringLiteral("essay"), QStringLiteral("jobs"),
                                   QStringLiteral("trivia"), QStringLiteral("reminders")};
    // what stays empty when no --print value was read, which also prints the usage.
    if (!kinds.contains(what) ||
        (format != QLatin1String("text") && format != QLatin1String("json"))) {
        err << usage;
        return 2;
    }
    if (!data.isEmpty() && !QDir(data).exists()) {
        err << "kelvaro: the data folder \"" << data << "\" does not exist\n";
        return 2;
    }

    // An empty path stands for the working directory.
    Workspace workspace(data.isEmpty() ? std::filesystem::path() : std::filesystem::path(
                                                                       QFile::encodeName(data).toStdString()));
    std::vector<std::string> failures;
    try {
        // A settings failure is recorded and the print goes on with whatever load did read.
        SettingsStore().load(workspace.settings());
    } catch (const std::exception& e) {
        failures.emplace_back(e.what());
    }
    // The clock is read once, so the data load, the essay and the date label all use the same
    // moment.
    const LocalDateTime now = clock.now();
    for (std::string& failure : workspace.loadForReading(now))
        failures.push_back(std::move(failure));

    std::vector<Entry> entries;
    std::vector<std::string> essayLines;
    const EssayInput input =
        workspace.essayInput(now, LunarTodayLabel::shortDateText(now).toStdString());
    if (what == QLatin1String("essay")) {
        for (const EssayItem& item : essayItems(input))
            entries.push_back({fromUtf8(item.section), fromUtf8(item.text), false});
        // Text output of the essay uses these composed lines; JSON uses the per-item entries
        // above.
        essayLines = composeEssay(input);
    } else if (what == QLatin1String("reminders")) {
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

    if (format == QLatin1String("json")) {
        QJsonArray array;
        for (const Entry& entry : entries)
            array.append(QJsonObject{{QStringLiteral("section"), entry.section},
                                     {QStringLiteral("text"), entry.text},
                                     {QStringLiteral("done"), entry.done}});
        out << QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Indented));
    } else if (!essayLines.empty()) {
        for (const std::string& line : essayLines)
            out << fromUtf8(line) << '\n';
    } else {
        // A panel shows what is still to do.
        for (const Entry& entry : entries)
            if (!entry.done)
                out << entry.text << '\n';
    }
    out.flush();
    // Failures follow the flushed output, so everything that could be read is printed first.
    for (const std::string& failure : failures)
        err << "kelvaro: " << fromUtf8(failure) << '\n';
    err.flush();
    return failures.empty() ? 0 : 1;
}

} // namespace kelvaro
