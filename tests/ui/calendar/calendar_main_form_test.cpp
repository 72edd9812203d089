#include "core/calendar/anniversary_list.h"
#include "core/shell/clock.h"
#include "desk/recording_desk_layer.h"
#include "ui/calendar/lunar_today_label.h"
#include "ui/shell/main_form.h"
#include "ui/shell/message_service.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace kelvaro;

namespace {

// Today is 2004-01-21, the last day of lunar 2003.
struct Harness {
    RecordingMessageService messages;
    RecordingDeskLayer desk;
    FixedClock clock{LocalDateTime{2004, 1, 21, 9, 30, 0}};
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

const QString anuFile = QStringLiteral("dat/AnuDate.lst");

} // namespace

// The anniversaries and reminders inside the main window: loaded at start-up, refreshed on
// every edit, saved with everything else.
class CalendarMainFormTest final : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> home_;

private slots:
    void init() {
        home_ = std::make_unique<QTemporaryDir>();
        QVERIFY(home_->isValid());
        QDir(home_->path()).mkpath(QStringLiteral("config"));
        QDir(home_->path()).mkpath(QStringLiteral("work/dat"));
        // The other data files a start-up reads, empty as in a new installation.
        for (const char* name : {"work/dat/todo.lst", "work/dat/done.lst", "work/dat/alldone.lst"}) {
            QFile file(home_->filePath(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(QFile::copy(QStringLiteral(KELVARO_FIXTURES "/../../data/dat/PLACES.xml"),
                            home_->filePath(QStringLiteral("work/dat/PLACES.xml"))));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           home_->filePath(QStringLiteral("config")));
        QSettings settings(QStringLiteral("Ostrafen"), QStringLiteral("Kelvaro"));
        settings.setValue(QStringLiteral("General/FirstTime"), QStringLiteral("0"));
        settings.sync();
        QVERIFY(QDir::setCurrent(home_->filePath(QStringLiteral("work"))));
    }

    void cleanup() {
        QDir::setCurrent(QDir::tempPath());
        home_.reset();
    }

    void stepsRunInTheirPlaces() {
        Harness h;
        const QStringList steps = h.form->startupStepNames();
        auto before = [&](const char* a, const char* b) {
            return steps.indexOf(QLatin1String(a)) >= 0 &&
                   steps.indexOf(QLatin1String(a)) < steps.indexOf(QLatin1String(b));
        };
        QVERIFY(before("SetMainWindow", "CreateLunarTables"));
        QVERIFY(before("CreateLunarTables", "LoadAnniversaries"));
        QVERIFY(before("LoadAnniversaries", "RefreshReminders"));
        QVERIFY(before("RefreshReminders", "ShowJobsPage"));
        QVERIFY(h.form->saveStepNames().contains(QStringLiteral("SaveAnniversaries")));
    }

    void startUpLoadsTheListAndTheReminders() {
        writeFile(anuFile, "L:1-1:Spring festival\r\nS:1-26:Trip\r\nS:1-27:Too far\r\n");
        Harness h;
        h.form->formCreate();
        QVERIFY2(h.messages.errors.isEmpty(), qPrintable(h.messages.errors.join('|')));

        auto* view = h.form->findChild<QTableWidget*>(QStringLiteral("AnuEditView"));
        QVERIFY(view);
        QCOMPARE(view->rowCount(), 3);
        QCOMPARE(h.form->reminderLines(),
                 (std::vector<std::string>{"Tomorrow is Spring festival", "5 days later is Trip"}));
        auto* label = h.form->findChild<LunarTodayLabel*>(QStringLiteral("LunarTodayLabel"));
        QVERIFY(label);
        QCOMPARE(label->parent()->objectName(), QStringLiteral("ListAnuGroupBox"));
        QCOMPARE(h.form->lunarTodayText(), LunarTodayLabel::textFor(h.clock.now()));

        // Adding on the page refreshes the reminders at once; saving writes it.
        h.form->findChild<QLineEdit*>(QStringLiteral("AnuNameEdit"))->setText("Today's party");
        h.form->findChild<QComboBox*>(QStringLiteral("AnuFromDayCB"))->setCurrentIndex(20);
        QTest::mouseClick(h.form->findChild<QPushButton*>(QStringLiteral("AddAnuBtn")),
                          Qt::LeftButton);
        QCOMPARE(h.form->reminderLines().back(), std::string("Today is Today's party"));
        QVERIFY(h.form->saveAll());
        QCOMPARE(readFile(anuFile), QByteArray("L:1-1:Spring festival\r\nS:1-26:Trip\r\nS:1-27:Too "
                                               "far\r\nS:1-21:Today's party\r\n"));
    }

    void missingFileIsReportedAndCreatedBySave() {
        Harness h;
        h.form->formCreate();
        QCOMPARE(h.messages.errors.size(), 1);
        QVERIFY2(h.messages.errors.first().startsWith(
                     QStringLiteral("Cannot open file \"dat/AnuDate.lst\".")),
                 qPrintable(h.messages.errors.first()));
        QVERIFY(h.form->reminderLines().empty());
        QCOMPARE(h.form->lunarTodayText(), LunarTodayLabel::textFor(h.clock.now()));
        QVERIFY(h.form->saveAll());
        QCOMPARE(readFile(anuFile), QByteArray());
    }

    void unreadableFileSurvivesTheSave() {
        const QByteArray unreadable("S:3-15:Wedding \xff\xfe day\r\n");
        writeFile(anuFile, unreadable);
        Harness h;
        h.form->formCreate();
        QCOMPARE(h.messages.errors.size(), 1);
        QCOMPARE(h.form->findChild<QTableWidget*>(QStringLiteral("AnuEditView"))->rowCount(), 0);
        QVERIFY(h.form->saveAll());
        QCOMPARE(readFile(anuFile), unreadable);
    }
};

QTEST_MAIN(CalendarMainFormTest)
#include "calendar_main_form_test.moc"
