// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/schedule/appointment_store.h"
#include "support/main_form_harness.h"
#include "ui/schedule/appointment_file_watch.h"
#include "ui/schedule/reminder_alarm.h"
#include "ui/schedule/reminder_center.h"
#include "ui/schedule/schedule_page.h"
#include "ui/schedule/schedule_view.h"
#include "ui/startup/calendar_command.h"

#include <QCryptographicHash>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <memory>
#include <sqlite3.h>

using namespace kelvaro;

namespace {

// A Wednesday.
const LocalDateTime now{2027, 3, 10, 8, 0, 0};
// A relative path: scheduleFiles() and sqlite3_open also use dat/ relative to the working
// directory, so all three name the same file.
const QString scheduleFile = QStringLiteral("dat/sched.db");

// What one run of a command gives back: its exit code and everything it wrote to each stream.
struct Run {
    int code = 0;
    QString out;
    QString err;
};

// Puts the program name and "--print appointments" in front, so each case gives only its options;
// the FixedClock makes "today" the Wednesday of now, whatever the real date is.
Run print(const QStringList& arguments) {
    Run run;
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    const FixedClock clock(now);
    run.code = printAppointments(QStringList{QStringLiteral("kelvaro"), QStringLiteral("--print"),
                                             QStringLiteral("appointments")} +
                                     arguments,
                                 clock, out, err);
    return run;
}

// The import gets no clock; it only reads the given file and writes the appointments file.
Run import(const QString& file) {
    Run run;
    QTextStream out(&run.out);
    QTextStream err(&run.err);
    run.code = runImport({QStringLiteral("kelvaro"), QStringLiteral("--import"), file}, out, err);
    return run;
}

// Builds a time on a day of the same month and year as now.
LocalDateTime at(int day, int hour, int minute = 0) {
    return {2027, 3, day, hour, minute, 0};
}

Appointment appointment(const char* subject, const LocalDateTime& start, const LocalDateTime& end,
                        const char* location = "", bool allDay = false) {
    Appointment a;
    a.subject = subject;
    a.location = location;
    a.start = start;
    a.end = end;
    a.allDay = allDay;
    return a;
}

// SHA-1 of the file's bytes, so any change by a run, even of a single byte, shows up as a
// different digest.
QByteArray digest(const QString& path) {
    return QCryptographicHash::hash(testing::readFile(path), QCryptographicHash::Sha1);
}

// The files of dat/ whose names start with the appointments file's.
QStringList scheduleFiles() {
    // The wildcard also catches companion files that SQLite may leave next to the database, such
    // as its journal, so a read that leaves one behind fails the test.
    return QDir(QStringLiteral("dat")).entryList({QStringLiteral("sched.db*")}, QDir::Files);
}

} // namespace

// The appointments printed from the command line, and what a running window makes of an
// import from the command line.
class CalendarCommandTest final : public QObject {
    Q_OBJECT

private:
    // A fresh home is made in init and dropped in cleanup, so no test sees the files of another.
    std::unique_ptr<testing::FreshHome> home_;

    // The cases below rest on this data: Holiday is all day on the 10th, and Call lasts no time at
    // 07:30. Party runs from 23:00 on the 10th into the 11th, and Late shift ends exactly at
    // midnight. Trip is all day from the 11th with its end on the 14th, and Yoga repeats weekly
    // from the 3rd, so it falls on the 3rd, 10th and 17th.
    void fill() {
        AppointmentStore store(scheduleFile.toStdString());
        store.load();
        store.add(appointment("Dentist", at(10, 9), at(10, 10), "Main street 4"));
        store.add(appointment("Holiday", at(10, 0), at(11, 0), "", true));
        store.add(appointment("Call", at(10, 7, 30), at(10, 7, 30)));
        store.add(appointment("Party", at(10, 23), at(11, 1), "Attic"));
        store.add(appointment("Late shift", at(11, 22), at(12, 0)));
        store.add(appointment("Trip", at(11, 0), at(14, 0), "Lakes", true));
        Appointment yoga = appointment("Yoga", at(3, 18), at(3, 19));
        // Three occurrences only, so nothing of Yoga is printed after the 17th.
        yoga.rule = "FREQ=WEEKLY;COUNT=3";
        store.add(yoga);
    }

private slots:
    void init() {
        home_ = std::make_unique<testing::FreshHome>(testing::FreshHome::Start::Again);
        QVERIFY(home_->isReady());
    }

    void cleanup() { home_.reset(); }

    // All-day ones first on each day, a place in brackets, a date where the day is not plain.
    void theDaysArePrintedAsLines_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("lines");
        // Holiday leads because it lasts all day. Call shows a start alone because its start
        // equals its end, and Party's end carries a date because it lies on the next day.
        QTest::newRow("today, what lasts all day first")
            << QStringList{}
            << QStringList{"all day Holiday", "07:30 Call", "09:00–10:00 Dentist (Main street 4)",
                           "18:00–19:00 Yoga", "23:00–2027-03-11 01:00 Party (Attic)"};
        // Party is listed on the 11th because it is still going then, and its start is dated
        // because it began the day before. Trip ends on the 14th, so its last day is printed as
        // the 13th. Late shift's midnight end is printed as 24:00 rather than as the next day.
        QTest::newRow("a day that one began the evening before")
            << QStringList{"--from", "2027-03-11"}
            << QStringList{"2027-03-10 23:00–2027-03-11 01:00 Party (Attic)",
                           "all day until 2027-03-13 Trip (Lakes)", "22:00–24:00 Late shift"};
        // Days 16 to 18 hold only Yoga's third occurrence; with more than one day, each line
        // carries its date.
        QTest::newRow("several days, each line dated")
            << QStringList{"--from", "2027-03-16", "--days", "3"}
            << QStringList{"2027-03-17 18:00–19:00 Yoga"};
        // An empty day prints nothing and still ends with code 0.
        QTest::newRow("a day without any") << QStringList{"--from", "2027-04-01"} << QStringList{};
    }

    void theDaysArePrintedAsLines() {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, lines);
        fill();
        const Run run = print(arguments);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.code, 0);
        // Skipping empty parts drops the text after the last newline, so an empty output compares
        // equal to an empty list.
        QCOMPARE(run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts), lines);
    }

    void jsonGivesEveryField() {
        fill();
        // Unlike the text form, the JSON gives the stored ends: Trip's end is the 14th at 00:00,
        // not its last day.
        const Run run = print({"--from", "2027-03-11", "--format", "json"});
        QCOMPARE(run.code, 0);
        const QJsonArray rows = QJsonDocument::fromJson(run.out.toUtf8()).array();
        QStringList seen;
        for (const QJsonValue& row : rows)
            seen << QStringList{row[QStringLiteral("start")].toString(),
                                row[QStringLiteral("end")].toString(),
                                row[QStringLiteral("allDay")].toBool() ? "all day" : "timed",
                                row[QStringLiteral("summary")].toString(),
                                row[QStringLiteral("location")].toString()}
                        .join(QLatin1Char('|'));
        QCOMPARE(seen, (QStringList{"2027-03-10T23:00|2027-03-11T01:00|timed|Party|Attic",
                                    "2027-03-11T00:00|2027-03-14T00:00|all day|Trip|Lakes",
                                    "2027-03-11T22:00|2027-03-12T00:00|timed|Late shift|"}));
    }

    // Printing only reads: without a file none is made, and a file is left byte for byte.
    void printingWritesNothing() {
        // Both formats are first run without any file: JSON then prints an empty array with a line
        // break, text prints nothing, and no file may appear.
        for (const QString& format : {QStringLiteral("text"), QStringLiteral("json")}) {
            const Run run = print({"--format", format});
            QCOMPARE(run.code, 0);
            QCOMPARE(run.err, QString());
            QCOMPARE(run.out.trimmed(),
                     format == QLatin1String("json") ? QStringLiteral("[\n]") : QString());
            QCOMPARE(scheduleFiles(), QStringList());
        }
        fill();
        // The digest is taken after fill, so it holds what the store wrote, and a 30-day read must
        // leave those bytes unchanged.
        const QByteArray before = digest(scheduleFile);
        QCOMPARE(print({"--days", "30"}).code, 0);
        QCOMPARE(digest(scheduleFile), before);
        QCOMPARE(scheduleFiles(), QStringList{"sched.db"});
    }

    void aFileThatCannotBeReadIsSaidAndLeftAlone() {
        // Bytes that are no database; the run must fail with code 1, name the file on stderr and
        // keep the bytes as they were.
        const QByteArray garbage("these are not the appointments you are looking for");
        QVERIFY(testing::writeFile(scheduleFile, garbage));
        const Run run = print({});
        QCOMPARE(run.code, 1);
        QCOMPARE(run.out, QString());
        QVERIFY2(run.err.startsWith(QLatin1String("kelvaro: ")) && run.err.contains("sched.db"),
                 qPrintable(run.err));
        QCOMPARE(testing::readFile(scheduleFile), garbage);
        QCOMPARE(scheduleFiles(), QStringList{"sched.db"});
    }

    void wrongDaysAreRefusedWithTheUsage_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("a month that does not exist") << QStringList{"--from", "2027-13-01"};
        QTest::newRow("a day that does not exist") << QStringList{"--from", "2027-02-29"};
        QTest::newRow("another way to write a date") << QStringList{"--from", "10.03.2027"};
        QTest::newRow("a date with a time") << QStringList{"--from", "2027-03-10T09:00"};
        QTest::newRow("no days") << QStringList{"--days", "0"};
        QTest::newRow("days back") << QStringList{"--days", "-3"};
        QTest::newRow("days in words") << QStringList{"--days", "seven"};
        // Only the value 3661 is checked here; where the limit lies below it is not shown by this
        // case.
        QTest::newRow("more days than ten years") << QStringList{"--days", "3661"};
        QTest::newRow("another format") << QStringList{"--format", "csv"};
        // --import belongs to the other command, and after --print appointments it is refused like
        // any unknown option.
        QTest::newRow("an option of the import") << QStringList{"--import", "a.ics"};
    }

    void wrongDaysAreRefusedWithTheUsage() {
        QFETCH(QStringList, arguments);
        fill();
        const Run run = print(arguments);
        // Code 2 marks wrong arguments, apart from code 1 for a file that cannot be read, and only
        // the former prints the usage.
        QCOMPARE(run.code, 2);
        QCOMPARE(run.out, QString());
        QVERIFY2(run.err.startsWith(QLatin1String("kelvaro: ")), qPrintable(run.err));
        QVERIFY(run.err.contains(QLatin1String("Usage: kelvaro")));
    }

    // A running window reads the file again when another program wrote it, and shows it on
    // its page and to its reminders.
    void aRunningWindowShowsWhatTheCommandLineImported() {
        testing::MainFormHarness h(now);
        h.form->formCreate();
        SchedulePage* page = h.schedulePage();
        // The page starts empty and no reminder is armed, so both changes below can come only from
        // the import.
        page->schedulesClick();
        QCOMPARE(page->view()->occurrences().size(), std::size_t(0));
        QVERIFY(!h.reminders()->alarm()->timer()->isActive());

        const QString file = home_->path(QStringLiteral("invite.ics"));
        // One event from 11:00 to 12:00 on the day of now, with a display alarm 15 minutes before,
        // which is what arms the reminder timer later.
        QVERIFY(testing::writeFile(file, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//EN\r\n"
                                         "BEGIN:VEVENT\r\nUID:review@example.com\r\n"
                                         "DTSTAMP:20270301T080000Z\r\n"
                                         "DTSTART:20270310T110000\r\nDTEND:20270310T120000\r\n"
                                         "SUMMARY:Design review\r\n"
                                         "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\n"
                                         "DESCRIPTION:Design review\r\nEND:VALARM\r\n"
                                         "END:VEVENT\r\n"
                                         "END:VCALENDAR\r\n"));
        // The import runs as a separate command that writes the file directly; the window is told
        // nothing and must notice the change itself.
        const Run run = import(file);
        QCOMPARE(run.err, QString());
        QCOMPARE(run.code, 0);

        // QTRY waits because the reload happens later, when the file watch sees the change, and
        // not during import().
        QTRY_COMPARE(h.workspace.appointments().appointments().size(), std::size_t(1));
        QTRY_COMPARE(page->view()->occurrences().size(), std::size_t(1));
        QCOMPARE(page->view()->occurrences().front().fields.subject, std::string("Design review"));
        // After the reload the store must still accept writes, which the Lunch appointment below
        // relies on.
        QVERIFY(h.workspace.appointments().writable());
        // The reminders look for the next one among the new appointments too.
        QVERIFY(h.reminders()->alarm()->timer()->isActive());
        QCOMPARE(h.messages.errors, QStringList());

        // What the window adds after the reload goes into the same file, next to the import.
        h.workspace.appointments().add(appointment(
            "Lunch", LocalDateTime{2027, 3, 10, 12, 0, 0}, LocalDateTime{2027, 3, 10, 13, 0, 0}));
        AppointmentStore reader(scheduleFile.toStdString());
        reader.load();
        QCOMPARE(reader.appointments().size(), std::size_t(2));
    }

    void aReloadThatFailsIsSaidOnce() {
        testing::MainFormHarness h(now);
        h.form->formCreate();
        QVERIFY(h.workspace.appointments().writable());
        // A second SQLite connection changes the file behind the window's back, as another program
        // would.
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open("dat/sched.db", &other), SQLITE_OK);
        // A newer version of the program brought the file forward.
        QCOMPARE(sqlite3_exec(other, "PRAGMA user_version = 99", nullptr, nullptr, nullptr),
                 SQLITE_OK);
        // The error must be shown exactly once, and the store then refuses writes rather than
        // overwriting the file.
        QTRY_COMPARE(h.messages.errors.size(), 1);
        QVERIFY2(h.messages.errors.front().contains(QLatin1String("newer version")),
                 qPrintable(h.messages.errors.front()));
        QVERIFY(!h.workspace.appointments().writable());

        // The version is changed again and check() is forced twice; the count staying at 1 shows
        // that a failing reload is not reported again each time.
        QCOMPARE(sqlite3_exec(other, "PRAGMA user_version = 98", nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(other);
        h.appointmentWatch()->check();
        h.appointmentWatch()->check();
        QCOMPARE(h.messages.errors.size(), 1);
    }
};

QTEST_MAIN(CalendarCommandTest)
#include "calendar_command_test.moc"
