// Qt comes first: moc cannot read <compare> before Qt has included it itself.
#include <QObject>
// The rest in the usual order.
#include "core/shell/clock.h"
#include "desk/recording_desk_layer.h"
#include "ui/shell/main_form.h"
#include "ui/shell/message_service.h"
#include "ui/trivia/todo_list_view.h"
#include "ui/trivia/trivia_page.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace kelvaro;

namespace {

struct Harness {
    RecordingMessageService messages;
    RecordingDeskLayer desk;
    FixedClock clock{LocalDateTime{2024, 3, 5, 18, 0, 0}};
    std::unique_ptr<MainForm> form;

    Harness() {
        form = std::make_unique<MainForm>(
            ShellServices{messages, desk, clock, [](const QUrl&) {}, [] { return true; }});
    }
};

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

// The trivia inside the main window: loaded at start-up, committed by every save.
class TriviaMainFormTest final : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> home_;

private slots:
    void init() {
        home_ = std::make_unique<QTemporaryDir>();
        QVERIFY(home_->isValid());
        QDir(home_->path()).mkpath(QStringLiteral("config"));
        QDir(home_->path()).mkpath(QStringLiteral("work/dat"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           home_->filePath(QStringLiteral("config")));
        QSettings settings(QStringLiteral("Ostrafen"), QStringLiteral("Kelvaro"));
        settings.setValue(QStringLiteral("General/FirstTime"), QStringLiteral("0"));
        settings.sync();
        QVERIFY(QDir::setCurrent(home_->filePath(QStringLiteral("work"))));
        writeFile(QStringLiteral("dat/AnuDate.lst"), "");
        writeFile(QStringLiteral("dat/todo.lst"), "water plants\r\npost letter\r\n");
        writeFile(QStringLiteral("dat/done.lst"), "");
        writeFile(QStringLiteral("dat/alldone.lst"), "");
        QVERIFY(QFile::copy(QStringLiteral(KELVARO_FIXTURES "/../../data/dat/PLACES.xml"),
                            QStringLiteral("dat/PLACES.xml")));
    }

    void cleanup() {
        QDir::setCurrent(QDir::tempPath());
        home_.reset();
    }

    void stepsRunInTheirPlaces() {
        Harness h;
        const QStringList steps = h.form->startupStepNames();
        QVERIFY(steps.indexOf(QStringLiteral("CreateLunarTables")) <
                steps.indexOf(QStringLiteral("LoadTrivia")));
        QVERIFY(steps.indexOf(QStringLiteral("LoadTrivia")) <
                steps.indexOf(QStringLiteral("CloseDay")));
        QVERIFY(steps.indexOf(QStringLiteral("SelectCurrentPlace")) <
                steps.indexOf(QStringLiteral("CloseDay")));
        QVERIFY(steps.indexOf(QStringLiteral("CloseDay")) <
                steps.indexOf(QStringLiteral("LoadAnniversaries")));
        const QStringList saves = h.form->saveStepNames();
        QCOMPARE(saves.indexOf(QStringLiteral("CommitTrivia")),
                 saves.indexOf(QStringLiteral("WriteSettings")) + 1);
        QCOMPARE(h.form->page(QStringLiteral("ListTodoGroupBox")), h.form->triviaPage());
    }

    void saveLogsTickedRowsOnce() {
        Harness h;
        h.form->formCreate();
        QVERIFY2(h.messages.errors.isEmpty(), qPrintable(h.messages.errors.join('|')));
        QCOMPARE(h.form->triviaPage()->todoListView()->model()->rowCount(), 2);

        h.form->trivia().setTicked(1, true);
        h.form->muSaveClick();
        h.form->muSaveClick();
        QVERIFY2(h.messages.errors.isEmpty(), qPrintable(h.messages.errors.join('|')));
        QCOMPARE(readFile(QStringLiteral("dat/done.lst")),
                 QByteArray("#2024-03-05/18:00:00/post letter\r\n"));
        QCOMPARE(readFile(QStringLiteral("dat/todo.lst")), QByteArray("water plants\r\n"));
        QCOMPARE(h.form->triviaPage()->todoListView()->model()->rowCount(), 1);
    }

    void startUpClosesTheDay() {
        writeFile(QStringLiteral("dat/done.lst"), "#2024-03-04/23:59:59/yesterday's\r\n"
                                                  "@2024-03-05/07:00:00/today's\r\n");
        writeFile(QStringLiteral("dat/alldone.lst"), "#2024-03-01/08:00:00/older\r\n");
        Harness h;
        h.form->formCreate();
        QVERIFY2(h.messages.errors.isEmpty(), qPrintable(h.messages.errors.join('|')));
        QCOMPARE(readFile(QStringLiteral("dat/done.lst")),
                 QByteArray("@2024-03-05/07:00:00/today's\r\n"));
        QCOMPARE(readFile(QStringLiteral("dat/alldone.lst")),
                 QByteArray("#2024-03-01/08:00:00/older\r\n#2024-03-04/23:59:59/yesterday's\r\n"));
    }

    void missingDayLogFailsOnlyItsOwnStep() {
        QFile::remove(QStringLiteral("dat/done.lst"));
        Harness h;
        h.form->formCreate();
        QCOMPARE(h.messages.errors.size(), 1); // closing the day could not read it either
        QVERIFY(h.messages.errors.first().startsWith(QStringLiteral("Cannot open file \"dat/done.lst\"")));
        h.messages.clear();
        h.form->trivia().setTicked(0, true);
        QVERIFY(!h.form->saveAll());
        QCOMPARE(h.messages.errors, QStringList{QStringLiteral("File not found.")});
        QCOMPARE(readFile(QStringLiteral("dat/todo.lst")),
                 QByteArray("water plants\r\npost letter\r\n"));
        // The steps after it still ran.
        QCOMPARE(readFile(QStringLiteral("dat/AnuDate.lst")), QByteArray());
    }
};

QTEST_MAIN(TriviaMainFormTest)
#include "trivia_main_form_test.moc"
