// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/essay/compose_essay.h"
#include "jobs/jobs_page_fixture.h"
#include "support/main_form_harness.h"
#include "ui/calendar/lunar_today_label.h"
#include "ui/startup/print_mode.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTextStream>
#include <memory>

using namespace kelvaro;

namespace {

const LocalDateTime now{2026, 12, 13, 9, 30, 0};

// code is what runPrintMode returned, and out and err hold what it wrote to standard output and
// standard error.
struct Printed {
    int code = 0;
    QString out;
    QString err;
};

// Prepends the program name as the first argument, because runPrintMode and readCommandLine are
// handed the whole argument list, program name included.
Printed print(const QStringList& arguments) {
    Printed printed;
    QTextStream out(&printed.out);
    QTextStream err(&printed.err);
    const FixedClock clock(now);
    printed.code =
        runPrintMode(QStringList{QStringLiteral("kelvaro")} + arguments, clock, out, err);
    return printed;
}

// Every file of the folder with a digest of its bytes, to see that nothing was written.
QMap<QString, QByteArray> snapshot(const QString& folder) {
    // Keyed by path in an ordered map, so comparing two snapshots catches any file that was added,
    // removed or changed.
    QMap<QString, QByteArray> files;
    // Hidden and Subdirectories make the walk include dotfiles and nested folders, so no write can
    // hide there.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        files.insert(path, QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1));
    }
    return files;
}

} // namespace

// The read-only command line prints what the essay on the desktop shows, from the same files.
class PrintModeTest final : public QObject {
    Q_OBJECT

private:
    // Recreated in init and reset in cleanup, so each test starts from the same files whatever the
    // previous one wrote.
    std::unique_ptr<testing::FreshHome> home_;

private slots:
    void init() {
        home_ = std::make_unique<testing::FreshHome>(testing::FreshHome::Start::Again);
        QVERIFY(home_->isReady());
        // CRLF line ends and a UTF-8 emoji: later checks expect the ends dropped and the emoji
        // kept whole.
        QVERIFY(testing::writeFile(QStringLiteral("dat/todo.lst"),
                                   "Buy milk\r\nCall Ann \xf0\x9f\x8e\x89\r\n"));
        QVERIFY(testing::writeFile(QStringLiteral("dat/AnuDate.lst"),
                                   "S:12-14:Ann's birthday\r\nS:12-18:Office party\r\n"));
        // Filed is done, so the window's start commits it out of JOBS.xml while print mode must
        // leave it there.
        QVERIFY(testing::writeFile(
            QStringLiteral("dat/JOBS.xml"),
            testing::jobsFile(testing::job("Taxes", "importance=\"1.3\"") +
                              testing::job("Garden", "importance=\"1\"",
                                           testing::job("Dig") + testing::job("Plant")) +
                              testing::job("Filed", "done=\"True\""))));
    }

    void cleanup() { home_.reset(); }

    void theEssayIsTheOneTheDesktopShows() {
        // Taken before printing and compared right after it, before the harness runs, since the
        // harness's formCreate does write to the folder.
        const QMap<QString, QByteArray> before = snapshot(QStringLiteral("."));
        const Printed printed = print({QStringLiteral("--print"), QStringLiteral("essay")});
        QCOMPARE(printed.err, QString());
        QCOMPARE(printed.code, 0);
        // Nothing written: the finished job is still in JOBS.xml, the day log untouched.
        QCOMPARE(snapshot(QStringLiteral(".")), before);

        // The window's own start: the finished job committed, the day closed, then the essay
        // it would hand to the desktop.
        testing::MainFormHarness h(now);
        // The desktop start commits the finished job and closes the day; the check on JOBS.xml
        // below proves this run wrote, unlike print.
        h.form->formCreate();
        QStringList shown;
        for (const std::string& line : composeEssay(h.workspace.essayInput(
                 now, LunarTodayLabel::shortDateText(now).toStdString())))
            shown << QString::fromStdString(line);
        // Print mode writes each essay line followed by a newline, including the last.
        QCOMPARE(printed.out, shown.join(QLatin1Char('\n')) + QLatin1Char('\n'));
        QVERIFY(!testing::readFile(QStringLiteral("dat/JOBS.xml")).contains("Filed"));
        QVERIFY(printed.out.contains(QStringLiteral("Tomorrow is Ann's birthday")));
        QVERIFY(printed.out.contains(QStringLiteral("Call Ann \U0001F389")));
    }

    void jsonGivesSectionsAndTicks() {
        QVERIFY(testing::writeFile(QStringLiteral("dat/todo.lst"), "Buy milk\r\n"));
        const Printed essay = print({QStringLiteral("--print"), QStringLiteral("essay"),
                                     QStringLiteral("--format"), QStringLiteral("json")});
        const QJsonArray items = QJsonDocument::fromJson(essay.out.toUtf8()).array();
        QStringList sections;
        for (const QJsonValue& item : items)
            sections << item[QStringLiteral("section")].toString();
        QCOMPARE(sections.first(), QStringLiteral("calendar"));
        QCOMPARE(sections.last(), QStringLiteral("trivia"));
        QCOMPARE(items.last()[QStringLiteral("text")].toString(), QStringLiteral("Buy milk"));
        QVERIFY(sections.contains(QStringLiteral("jobs")));

        const Printed reminders = print({QStringLiteral("--print"), QStringLiteral("reminders")});
        // mid(1) skips the first non-empty line, so only the two reminder lines after it are
        // compared.
        QCOMPARE(reminders.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(1),
                 (QStringList{"Tomorrow is Ann's birthday", "5 days later is Office party"}));
    }

    void wrongArgumentsAndUnreadableFilesAreSaid() {
        // Every wrong argument list exits 2 and writes only to standard error, never a partial
        // result to standard output.
        const struct {
            QStringList arguments;
            int code;
        } cases[] = {{{"--print"}, 2},
                     {{"--print", "everything"}, 2},
                     {{"--print", "essay", "--format", "xml"}, 2},
                     {{"--print", "essay", "--colour"}, 2},
                     {{"--print", "essay", "--data", "no/such/folder"}, 2}};
        for (const auto& c : cases) {
            const Printed printed = print(c.arguments);
            QCOMPARE(printed.code, c.code);
            QVERIFY(printed.out.isEmpty());
            QVERIFY(!printed.err.isEmpty());
        }
        // A file cut short: the rest is printed, the failure said, and the file left alone.
        const QByteArray cut("<?xml version=\"1.0\"?><TovinJobs><Job name=\"Tax");
        QVERIFY(testing::writeFile(QStringLiteral("dat/JOBS.xml"), cut));
        const Printed printed = print({QStringLiteral("--print"), QStringLiteral("trivia")});
        QCOMPARE(printed.code, 1);
        QCOMPARE(printed.out, QStringLiteral("Buy milk\nCall Ann \U0001F389\n"));
        QVERIFY2(printed.err.contains(QStringLiteral("JOBS.xml")), qPrintable(printed.err));
        QCOMPARE(testing::readFile(QStringLiteral("dat/JOBS.xml")), cut);
        // Reading a broken file neither rewrites it nor leaves an .unsaved copy beside it.
        QVERIFY(!QFile::exists(QStringLiteral("dat/JOBS.xml.unsaved")));
    }

    // The command line is judged before anything needs a display: the usage for --help, the
    // problem and the usage for anything the program does not take.
    void theCommandLineIsJudgedFromItsArguments_data() {
        QTest::addColumn<QStringList>("arguments");
        // The request is stored as an int and compared as an int.
        QTest::addColumn<int>("request");
        QTest::addColumn<QString>("problem");
        using R = CommandLine::Request;
        QTest::newRow("nothing starts the window") << QStringList{} << int(R::Window) << QString();
        QTest::newRow("a session restart starts the window")
            << QStringList{"-session", "10d2a7f"} << int(R::Window) << QString();
        // Qt's options are accepted both as a separate value and in the -style=Fusion form when
        // they start the window.
        QTest::newRow("Qt's options start the window")
            << QStringList{"-platform", "xcb", "--style", "Fusion", "-style=Fusion", "-reverse"}
            << int(R::Window) << QString();
        QTest::newRow("print") << QStringList{"--print", "jobs", "--format", "json", "--data", "d"}
                               << int(R::Print) << QString();
        QTest::newRow("help") << QStringList{"--help"} << int(R::Help) << QString();
        QTest::newRow("short help") << QStringList{"-h"} << int(R::Help) << QString();
        // Help wins even when the other arguments would be wrong or would ask to print.
        QTest::newRow("help among wrong options")
            << QStringList{"--colour", "--help"} << int(R::Help) << QString();
        QTest::newRow("help with print")
            << QStringList{"--print", "essay", "--help"} << int(R::Help) << QString();
        QTest::newRow("unknown option") << QStringList{"--colour"} << int(R::Wrong)
                                        << QStringLiteral("unknown option \"--colour\"");
        QTest::newRow("unknown single-dash option")
            << QStringList{"-x"} << int(R::Wrong) << QStringLiteral("unknown option \"-x\"");
        QTest::newRow("an argument the program takes none of")
            << QStringList{"notes.txt"} << int(R::Wrong)
            << QStringLiteral("unexpected argument \"notes.txt\"");
        QTest::newRow("a Qt option without its value") << QStringList{"-platform"} << int(R::Wrong)
                                                       << QStringLiteral("-platform needs a value");
        QTest::newRow("the data folder without a command")
            << QStringList{"--data", "d"} << int(R::Wrong)
            << QStringLiteral("--data goes with --print, --import or --export");
        QTest::newRow("a print option without print")
            << QStringList{"--import", "a.ics", "--format", "json"} << int(R::Wrong)
            << QStringLiteral("--format goes with --print");
        QTest::newRow("print appointments")
            << QStringList{"--print", "appointments", "--from", "2027-03-10", "--days", "7"}
            << int(R::Print) << QString();
        QTest::newRow("import") << QStringList{"--import", "a.ics", "--data", "d"} << int(R::Import)
                                << QString();
        QTest::newRow("export") << QStringList{"--data", "d", "--export", "a.ics"} << int(R::Export)
                                << QString();
        QTest::newRow("import without its file")
            << QStringList{"--import"} << int(R::Wrong) << QStringLiteral("--import needs a value");
        QTest::newRow("import and export at once")
            << QStringList{"--import", "a.ics", "--export", "b.ics"} << int(R::Wrong)
            << QStringLiteral("--import and --export cannot go together");
        QTest::newRow("import twice") << QStringList{"--import", "a.ics", "--import", "b.ics"}
                                      << int(R::Wrong) << QStringLiteral("--import is given twice");
        QTest::newRow("a window option with import")
            << QStringList{"--import", "a.ics", "-platform", "xcb"} << int(R::Wrong)
            << QStringLiteral("-platform is an option of the window, not of --import");
        QTest::newRow("a window option with print")
            << QStringList{"--print", "essay", "-style", "Fusion"} << int(R::Wrong)
            << QStringLiteral("-style is an option of the window, not of --print");
        // Only some Qt options are taken; -qmljsdebugger is refused as unknown even next to a
        // valid one.
        QTest::newRow("a Qt option of no use here")
            << QStringList{"-style=Fusion", "-qmljsdebugger=port:1"} << int(R::Wrong)
            << QStringLiteral("unknown option \"-qmljsdebugger=port:1\"");
    }

    void theCommandLineIsJudgedFromItsArguments() {
        QFETCH(QStringList, arguments);
        QFETCH(int, request);
        QFETCH(QString, problem);
        const CommandLine line =
            readCommandLine(QStringList{QStringLiteral("kelvaro")} + arguments);
        // The verdict comes from the arguments alone; nothing here needs a display or the data
        // folder.
        QCOMPARE(int(line.request), request);
        QCOMPARE(line.problem, problem);

        QString out;
        QString err;
        QTextStream outStream(&out);
        QTextStream errStream(&err);
        // Only Help and Wrong are answered here; the other requests have no expected output in
        // this table.
        if (line.request == CommandLine::Request::Help) {
            QCOMPARE(answerCommandLine(line, outStream, errStream), 0);
            QVERIFY(err.isEmpty());
            QVERIFY(out.startsWith(QLatin1String("Usage: kelvaro")));
        } else if (line.request == CommandLine::Request::Wrong) {
            QCOMPARE(answerCommandLine(line, outStream, errStream), 2);
            QVERIFY(out.isEmpty());
            // The first line of the error is the program name and the problem, and the usage
            // follows it.
            QCOMPARE(err.section(QLatin1Char('\n'), 0, 0), QStringLiteral("kelvaro: ") + problem);
            QVERIFY(err.contains(QLatin1String("Usage: kelvaro")));
        }
    }

    // A panel wants the whole list, not only the rows the essay looks at.
    void aListIsPrintedWhole() {
        QByteArray todo;
        // Thirty rows, numbered errand 0 to errand 29, so the last printed line must be "errand
        // 29".
        for (int i = 0; i < 30; ++i)
            todo += "errand " + QByteArray::number(i) + "\r\n";
        QVERIFY(testing::writeFile(QStringLiteral("dat/todo.lst"), todo));
        const Printed printed = print({QStringLiteral("--print"), QStringLiteral("trivia")});
        const QStringList lines = printed.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 30);
        QCOMPARE(lines.last(), QStringLiteral("errand 29"));
    }

    void anotherDataFolderIsRead() {
        QVERIFY(QDir().mkpath(QStringLiteral("elsewhere/dat")));
        QVERIFY(testing::writeFile(QStringLiteral("elsewhere/dat/todo.lst"), "Only here\r\n"));
        // --data comes before --print here, so the order of the options does not matter.
        const Printed printed = print({QStringLiteral("--data"), QStringLiteral("elsewhere"),
                                       QStringLiteral("--print"), QStringLiteral("trivia")});
        QCOMPARE(printed.out, QStringLiteral("Only here\n"));
        QCOMPARE(printed.code, 1); // its other files are missing, and said so
    }
};

QTEST_MAIN(PrintModeTest)
#include "print_mode_test.moc"
