// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/main_form_harness.h"
#include "ui/lists/row_list_view.h"
#include "ui/trivia/trivia_page.h"

#include <QFile>
#include <QTest>
#include <memory>

using namespace kelvaro;

namespace {

// Every harness in this file runs at 2024-03-05 18:00:00. That is the stamp written on rows logged
// by saveLogsTickedRowsOnce, and the day that startUpClosesTheDay treats as today.
struct Harness : testing::MainFormHarness {
    Harness() : MainFormHarness({2024, 3, 5, 18, 0, 0}) {}
};

} // namespace

// The trivia inside the main window: loaded at start-up, committed by every save.
class TriviaMainFormTest final : public QObject {
    Q_OBJECT

private:
    // Rebuilt in init and dropped in cleanup, so each test starts from its own home and its own
    // files.
    std::unique_ptr<testing::FreshHome> home_;

private slots:
    void init() {
        home_ = std::make_unique<testing::FreshHome>(testing::FreshHome::Start::Again);
        QVERIFY(home_->isReady());
        QVERIFY(testing::writeFile(QStringLiteral("dat/AnuDate.lst"), ""));
        // Two CRLF rows, so the list loads "water plants" at row 0 and "post letter" at row 1. The
        // AnuDate.lst written empty above is what the last test reads back as empty.
        QVERIFY(
            testing::writeFile(QStringLiteral("dat/todo.lst"), "water plants\r\npost letter\r\n"));
    }

    void cleanup() { home_.reset(); }

    void thePageIsBuiltInItsPlace() {
        Harness h;
        // The trivia page is built when first asked for, in the place of its placeholder.
        TriviaPage* page = h.triviaPage();
        QCOMPARE(h.form->page(QStringLiteral("ListTodoGroupBox")), page);
    }

    void saveLogsTickedRowsOnce() {
        Harness h;
        h.form->formCreate();
        QVERIFY2(h.messages.errors.isEmpty(), qPrintable(h.messages.errors.join('|')));
        QCOMPARE(h.triviaPage()->todoListView()->model()->rowCount(), 2);

        // Ticks "post letter". The second save finds nothing ticked, so done.lst holds exactly one
        // line, stamped with the harness time.
        h.workspace.trivia().setTicked(1, true);
        h.form->muSaveClick();
        h.form->muSaveClick();
        QVERIFY2(h.messages.errors.isEmpty(), qPrintable(h.messages.errors.join('|')));
        QCOMPARE(testing::readFile(QStringLiteral("dat/done.lst")),
                 QByteArray("#2024-03-05/18:00:00/post letter\r\n"));
        // The logged row leaves both the file and the view: two rows become one.
        QCOMPARE(testing::readFile(QStringLiteral("dat/todo.lst")), QByteArray("water plants\r\n"));
        QCOMPARE(h.triviaPage()->todoListView()->model()->rowCount(), 1);
    }

    void startUpClosesTheDay() {
        // The '#' entry is dated the day before the harness day and the '@' entry is dated the
        // harness day.
        QVERIFY(testing::writeFile(QStringLiteral("dat/done.lst"),
                                   "#2024-03-04/23:59:59/yesterday's\r\n"
                                   "@2024-03-05/07:00:00/today's\r\n"));
        QVERIFY(testing::writeFile(QStringLiteral("dat/alldone.lst"),
                                   "#2024-03-01/08:00:00/older\r\n"));
        Harness h;
        h.form->formCreate();
        QVERIFY2(h.messages.errors.isEmpty(), qPrintable(h.messages.errors.join('|')));
        // Only the earlier day's entry leaves done.lst. It is appended after the line alldone.lst
        // already held, so older entries keep their place at the top.
        QCOMPARE(testing::readFile(QStringLiteral("dat/done.lst")),
                 QByteArray("@2024-03-05/07:00:00/today's\r\n"));
        QCOMPARE(testing::readFile(QStringLiteral("dat/alldone.lst")),
                 QByteArray("#2024-03-01/08:00:00/older\r\n#2024-03-04/23:59:59/yesterday's\r\n"));
    }

    void missingDayLogFailsOnlyItsOwnStep() {
        // Leaves no day log, so both the start-up step and the save that follows have to fail on
        // it.
        QFile::remove(QStringLiteral("dat/done.lst"));
        Harness h;
        h.form->formCreate();
        QCOMPARE(h.messages.errors.size(), 1); // closing the day could not read it either
        QVERIFY(h.messages.errors.first().startsWith(
            QStringLiteral("Cannot open file \"dat/done.lst\"")));
        // Dropped so the checks below see only the errors raised by saveAll.
        h.messages.clear();
        // Rows are ticked on the trivia page, which is built when first asked for.
        QAbstractItemModel* rows = h.triviaPage()->todoListView()->model();
        // Ticks through the view's model, as a click would, and then checks that the tick reached
        // the workspace's list.
        QVERIFY(rows->setData(rows->index(0, 0), Qt::Checked, Qt::CheckStateRole));
        QVERIFY(h.workspace.trivia().rows()[0].ticked);
        QVERIFY(!h.form->saveAll());
        QCOMPARE(h.messages.errors, QStringList{QStringLiteral("Cannot append to file \"dat/done.lst\". File not found.")});
        QCOMPARE(testing::readFile(QStringLiteral("dat/todo.lst")),
                 QByteArray("water plants\r\npost letter\r\n"));
        // The steps after it still ran.
        QCOMPARE(testing::readFile(QStringLiteral("dat/AnuDate.lst")), QByteArray());
    }
};

QTEST_MAIN(TriviaMainFormTest)
#include "trivia_main_form_test.moc"
