// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/main_form_harness.h"

#include <QSettings>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTest>
#include <memory>

using namespace kelvaro;

namespace {

using Harness = testing::MainFormHarness;

// The harness's today is 2026-12-13: the record of the 12th leaves the day log when the day
// is closed.
const QByteArray yesterdaysRecord = "@2026-12-12/20:00:00/yesterday's job\r\n";
const QByteArray anniversaries = "S:12-14:Trip\r\nL:1-1:Spring festival\r\n";
const QByteArray trivia = "water plants\r\npost letter\r\n";

bool dayClosed() {
    return testing::readFile(QStringLiteral("dat/alldone.lst")).endsWith(yesterdaysRecord);
}

} // namespace

// The window comes up with its Jobs page; the rest of the start follows its first frame.
class MainFormStartTest final : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testing::FreshHome> home_;

private slots:
    void init() {
        home_ = std::make_unique<testing::FreshHome>();
        QVERIFY(home_->isReady());
        QVERIFY(testing::writeFile(QStringLiteral("dat/done.lst"), yesterdaysRecord));
        QVERIFY(testing::writeFile(QStringLiteral("dat/alldone.lst"), ""));
        QVERIFY(testing::writeFile(QStringLiteral("dat/AnuDate.lst"), anniversaries));
        QVERIFY(testing::writeFile(QStringLiteral("dat/todo.lst"), trivia));
    }

    void cleanup() { home_.reset(); }

    void theRestFollowsTheFirstFrameOnce() {
        Harness h;
        QSignalSpy completed(h.form.get(), &MainForm::startCompleted);
        h.form->formCreateAroundFirstFrame();
        QCOMPARE(h.form->visiblePage(), QStringLiteral("ListTasksGroupBox"));
        QVERIFY(!dayClosed());
        QVERIFY(!QFile::exists(QStringLiteral("dat/sched.db")));
        QVERIFY(h.opened.isEmpty());
        QVERIFY(!h.trayIcon()->isVisible());
        QCOMPARE(h.workspace.trivia().size(), 0u);
        QCOMPARE(completed.count(), 0);

        h.form->show();
        QTRY_COMPARE(completed.count(), 1);
        QVERIFY2(h.messages.errors.isEmpty(), qPrintable(h.messages.errors.join('|')));
        QVERIFY(h.trayIcon()->isVisible());
        QCOMPARE(h.workspace.trivia().size(), 2u);
        QVERIFY(dayClosed());
        QCOMPARE(testing::readFile(QStringLiteral("dat/done.lst")), QByteArray());
        QVERIFY(QFile::exists(QStringLiteral("dat/sched.db")));
        QCOMPARE(h.opened.size(), 1); // the first start's help
        QVERIFY(h.lunarTodayText() != QStringLiteral("Hello World"));
        QCOMPARE(h.form->visiblePage(), QStringLiteral("ListTasksGroupBox"));
        // The fallback for a window never painted finds nothing left to do.
        QTest::qWait(1200);
        QCOMPARE(completed.count(), 1);
        QCOMPARE(h.opened.size(), 1);
    }

    // A save made before the first frame is of a complete start: the day closed, and the
    // anniversaries and the trivia written back as they were loaded.
    void aSaveBeforeTheFirstFrameCompletesTheStartFirst() {
        Harness h;
        QSignalSpy completed(h.form.get(), &MainForm::startCompleted);
        h.form->formCreateAroundFirstFrame();
        h.form->muSaveClick();
        QCOMPARE(testing::readFile(QStringLiteral("dat/AnuDate.lst")), anniversaries);
        QCOMPARE(testing::readFile(QStringLiteral("dat/todo.lst")), trivia);
        QCOMPARE(completed.count(), 1);
        QVERIFY2(h.messages.errors.isEmpty(), qPrintable(h.messages.errors.join('|')));
        QVERIFY(dayClosed());
        h.form->show();
        QTest::qWait(1200);
        QCOMPARE(completed.count(), 1);
    }

    // A window never painted still completes its start, and what failed in either part is
    // said in one box.
    void failuresOfBothPartsAreOneBox() {
        testing::FreshHome::settings().setValue(QStringLiteral("General/Seperator Color"),
                                                QStringLiteral("greenish"));
        QVERIFY(QFile::remove(QStringLiteral("dat/AnuDate.lst")));
        Harness h;
        h.form->formCreateAroundFirstFrame();
        QVERIFY(h.messages.errors.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(h.messages.errors.size(), 1, 5000);
        const QString box = h.messages.errors.first();
        QVERIFY2(box.contains(QStringLiteral("'greenish'")) &&
                     box.contains(QStringLiteral("dat/AnuDate.lst")),
                 qPrintable(box));
        QVERIFY(dayClosed());
    }
};

QTEST_MAIN(MainFormStartTest)
#include "main_form_start_test.moc"
