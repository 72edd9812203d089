// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/schedule/appointment_store.h"
#include "core/shell/data_folder_lock.h"
#include "support/main_form_harness.h"
#include "ui/trivia/trivia_page.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <memory>

using namespace kelvaro;

namespace {

using Harness = testing::MainFormHarness;

// Contents with CRLF line ends; the saved files are compared byte for byte, so the endings must
// match exactly.
const QByteArray trivia = "water plants\r\n";
const QByteArray anniversaries = "S:12-14:Trip\r\n";
const QByteArray diaryText = "dear diary\r\n";
// The harness's today.
const QString todaysDiaryPage = QStringLiteral("dat/diary/2026/12/13");

// The change made while the folder is lost; its subject is what subjectsIn later finds in
// sched.db.
Appointment dentist() {
    Appointment a;
    a.uid = "dentist";
    a.subject = "Dentist";
    a.start = {2026, 12, 15, 9, 0, 0};
    a.end = {2026, 12, 15, 10, 0, 0};
    return a;
}

// Opens a separate store on the file and loads it, so the check reads what is on disk and not what
// the running program holds.
std::vector<std::string> subjectsIn(const QString& file) {
    AppointmentStore store(file.toStdString());
    store.load();
    std::vector<std::string> subjects;
    for (const Appointment& a : store.appointments())
        subjects.push_back(a.subject);
    return subjects;
}

} // namespace

// The data folder deleted or moved while the program runs: what the program holds goes back
// into a folder made again at the same place, and the user hears of it once.
class LostDataFolderTest final : public QObject {
    Q_OBJECT

private:
    // Replaced in every init and dropped in cleanup, so each test starts in a home made again.
    std::unique_ptr<testing::FreshHome> home_;

    // work(QString()) is the data folder itself, with a trailing slash, which is why the messages
    // are matched against its cleanPath.
    QString work(const QString& relative) const {
        return home_->path(QStringLiteral("work/") + relative);
    }

    // Loses the folder as the row says. The program's working directory stays where it was.
    void lose(const QString& how) {
        // "folder" removes the whole folder, "moved" renames it to "moved" in the home, and any
        // other value (the "dat" row) removes only dat.
        const std::filesystem::path root = work(QString()).toStdString();
        if (how == QLatin1String("folder"))
            std::filesystem::remove_all(root);
        else if (how == QLatin1String("moved"))
            std::filesystem::rename(root, home_->path(QStringLiteral("moved")).toStdString());
        else
            std::filesystem::remove_all(root / "dat");
    }

private slots:
    void init() {
        home_ = std::make_unique<testing::FreshHome>(testing::FreshHome::Start::Again);
        QVERIFY(home_->isReady());
        // These relative paths are the same files the test later reads through work().
        QVERIFY(testing::writeFile(QStringLiteral("dat/todo.lst"), trivia));
        QVERIFY(testing::writeFile(QStringLiteral("dat/AnuDate.lst"), anniversaries));
        QVERIFY(QDir().mkpath(QStringLiteral("dat/diary/2026/12")));
        QVERIFY(testing::writeFile(todaysDiaryPage, diaryText));
    }

    void cleanup() { home_.reset(); }

    // Each row pairs how the folder is lost with whether a trivia is added on its page before the
    // save.
    void aLostFolderComesBackWithEverythingHeld_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("triviaShown");
        QTest::newRow("the whole folder deleted, the trivia never shown") << "folder" << false;
        QTest::newRow("the whole folder deleted, a trivia added on its page") << "folder" << true;
        QTest::newRow("the whole folder moved away") << "moved" << true;
        QTest::newRow("only dat deleted") << "dat" << true;
    }

    void aLostFolderComesBackWithEverythingHeld() {
        QFETCH(QString, how);
        QFETCH(bool, triviaShown);
        Harness h;
        h.form->formCreate();
        QVERIFY2(h.messages.errors.isEmpty(), qPrintable(h.messages.errors.join('|')));
        // Added before the loss, so the appointment exists only in what the program holds when the
        // folder disappears.
        h.workspace.appointments().add(dentist());
        lose(how);
        QByteArray expectedTrivia = trivia;
        if (triviaShown) {
            TriviaPage* page = h.triviaPage();
            page->findChild<QLineEdit*>(QStringLiteral("NewTodo"))
                ->setText(QStringLiteral("buy bread"));
            page->findChild<QPushButton*>(QStringLiteral("SaveTodoButton"))->click();
            expectedTrivia += "buy bread\r\n";
        }

        QVERIFY(h.form->saveAll());
        QVERIFY2(h.messages.errors.isEmpty(), qPrintable(h.messages.errors.join('|')));
        QCOMPARE(h.messages.informations.size(), 1);
        // The message names the dat folder when only dat went, and otherwise the whole folder.
        const QString lost = how == QLatin1String("dat") ? work(QStringLiteral("dat"))
                                                         : QDir::cleanPath(work(QString()));
        QVERIFY2(
            h.messages.informations.first().contains(QLatin1Char('"') + lost + QLatin1Char('"')),
            qPrintable(h.messages.informations.first()));

        QCOMPARE(testing::readFile(work(QStringLiteral("dat/todo.lst"))), expectedTrivia);
        QCOMPARE(testing::readFile(work(QStringLiteral("dat/AnuDate.lst"))), anniversaries);
        QCOMPARE(testing::readFile(work(todaysDiaryPage)), diaryText);
        // Unchanged since the start, and written all the same: their files were gone.
        for (const char* document : {"dat/PLACES.xml", "dat/JOBS.xml"})
            QVERIFY2(testing::readFile(work(QLatin1String(document))).startsWith("<?xml"),
                     document);
        QCOMPARE(testing::readFile(work(QStringLiteral("dat/done.lst"))), QByteArray());
        QCOMPARE(testing::readFile(work(QStringLiteral("dat/alldone.lst"))), QByteArray());
        QCOMPARE(subjectsIn(work(QStringLiteral("dat/sched.db"))),
                 std::vector<std::string>{"Dentist"});

        // Said once: the next save writes into the folder as into any other.
        h.messages.clear();
        QVERIFY(h.form->saveAll());
        QVERIFY(h.messages.informations.isEmpty());
        QVERIFY2(h.messages.errors.isEmpty(), qPrintable(h.messages.errors.join('|')));

        // The next start finds what it needs.
        h.form.reset();
        Harness next;
        next.form->formCreate();
        QVERIFY2(next.messages.errors.isEmpty(), qPrintable(next.messages.errors.join('|')));
        QCOMPARE(next.workspace.trivia().size(), triviaShown ? 2u : 1u);
    }

    // The change that first finds the folder gone is not lost with it.
    void anAppointmentEnteredAfterTheFolderWentIsKept() {
        Harness h;
        h.form->formCreate();
        lose(QStringLiteral("folder"));
        h.workspace.appointments().add(dentist());
        QCOMPARE(h.messages.informations.size(), 1);
        QVERIFY2(h.messages.errors.isEmpty(), qPrintable(h.messages.errors.join('|')));
        QCOMPARE(subjectsIn(work(QStringLiteral("dat/sched.db"))),
                 std::vector<std::string>{"Dentist"});
        QCOMPARE(testing::readFile(work(QStringLiteral("dat/todo.lst"))), trivia);
    }

    // Every file still fails in its own words; the first line says why, naming the folder.
    void aFolderThatCannotComeBackIsNamedFirst_data() {
        QTest::addColumn<bool>("triviaShown");
        QTest::newRow("the trivia never shown") << false;
        // Its commit is a write that looks for the folder itself, within the save.
        QTest::newRow("the trivia shown") << true;
    }

    void aFolderThatCannotComeBackIsNamedFirst() {
        QFETCH(bool, triviaShown);
        Harness h;
        h.form->formCreate();
        if (triviaShown)
            h.triviaPage();
        lose(QStringLiteral("folder"));
        // A plain file put at the folder's path stops it from being made again.
        QVERIFY(testing::writeFile(QDir::cleanPath(work(QString())), "a file in its place"));
        QVERIFY(!h.form->saveAll());
        QCOMPARE(h.messages.errors.size(), 1);
        const QStringList lines = h.messages.errors.first().split(QLatin1Char('\n'));
        QVERIFY2(lines.first().contains(QLatin1Char('"') + work(QStringLiteral("dat")) +
                                        QLatin1Char('"')),
                 qPrintable(lines.first()));
        // The folder never came back, so the message that it did must not appear.
        QVERIFY(h.messages.informations.isEmpty());
    }

    // Another start found the folder gone and made it first: it is that one's now.
    void aFolderMadeAgainByAnotherInstanceIsNotWrittenInto() {
        Harness h;
        h.form->formCreate();
        // Another instance remakes dat and holds its lock; the save must fail, name that instance,
        // and leave only the lock file in dat.
        lose(QStringLiteral("dat"));
        QVERIFY(QDir().mkpath(work(QStringLiteral("dat"))));
        DataFolderLock other(work(QStringLiteral("dat/kelvaro.lock")).toStdString());
        QCOMPARE(other.tryLock(), DataFolderLock::Outcome::Held);
        QVERIFY(!h.form->saveAll());
        QCOMPARE(h.messages.errors.size(), 1);
        QVERIFY2(h.messages.errors.first().contains(QStringLiteral("another Kelvaro")),
                 qPrintable(h.messages.errors.first()));
        QCOMPARE(QDir(work(QStringLiteral("dat"))).entryList(QDir::Files),
                 QStringList{QStringLiteral("kelvaro.lock")});
    }
};

QTEST_MAIN(LostDataFolderTest)
#include "lost_data_folder_test.moc"
