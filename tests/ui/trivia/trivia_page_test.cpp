// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/base/clock.h"
#include "core/shell/workspace.h"
#include "core/text/code_page.h"
#include "core/trivia/trivia_list.h"
#include "lists/painted_rows.h"
#include "support/fixed_clock.h"
#include "support/recording_message_service.h"
#include "ui/base/message_service.h"
#include "ui/lists/row_list_view.h"
#include "ui/trivia/trivia_model.h"
#include "ui/trivia/trivia_page.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace kelvaro;

class TriviaPageTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> folder_;
    QString previousFolder_;
    std::unique_ptr<Workspace> workspace_;
    RecordingMessageService messages_;
    // Fixed at 2024-03-05 14:30:00, the stamp expected in every done.lst line below.
    FixedClock clock_{LocalDateTime{2024, 3, 5, 14, 30, 0}};
    // Declared before modelTester_, so the tester, which watches the page's model, is destroyed
    // first. cleanup also resets them in that order.
    std::unique_ptr<TriviaPage> page_;
    // Every change the page makes to the rows is checked against Qt's rules for models.
    std::unique_ptr<QAbstractItemModelTester> modelTester_;

    // The rows the page shows, read straight from the workspace, so that tests can compare them
    // against the view.
    TriviaList& list() { return workspace_->trivia(); }

    template <class T> T* child(const char* name) {
        // Finds the widget by object name. If it is missing, qFatal ends the whole run instead of
        // failing a single test.
        T* widget = page_->findChild<T*>(QString::fromLatin1(name));
        if (widget == nullptr)
            qFatal("no child %s", name);
        return widget;
    }
    RowListView* view() { return child<RowListView>("TodoListView"); }
    // A drag of row `from` as the left-button press starts it (the row selected), dropped
    // on row `target`, or below the last row for -1. Returns whether the view took it.
    bool dropRow(int from, int target) {
        view()->selectRow(from);
        QAbstractItemModel* model = view()->model();
        std::unique_ptr<QMimeData> data(model->mimeData({model->index(from, 0)}));
        // For target -1 the drop point is 8 px below the last row's rectangle.
        const QRect last = view()->visualRect(model->index(model->rowCount() - 1, 0));
        const QPoint at = target >= 0 ? view()->visualRect(model->index(target, 0)).center()
                                      : QPoint(last.center().x(), last.bottom() + 8);
        // An index that is not on a row reports row -1, so this same check confirms that a -1 drop
        // point misses every row.
        if (view()->indexAt(at).row() != target)
            qFatal("drop point misses row %d", target);
        // The drag must be accepted on entry before the drop is sent, as in a real drag. A refusal
        // at either step returns false.
        QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(view()->viewport(), &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(view()->viewport(), &drop);
        return drop.isAccepted();
    }
    QLineEdit* newTodo() { return child<QLineEdit>("NewTodo"); }
    void click(const char* button) {
        QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton);
    }

    static void writeFile(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    static QByteArray readFile(const QString& path) {
        QFile file(path);
        // "<missing>" keeps a missing file from comparing equal to an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // Comes from the list itself. shownCaptions comes through the view's model, so comparing both
    // checks that they agree.
    QStringList captions() {
        QStringList result;
        for (const auto& row : list().rows())
            result << QString::fromStdString(row.caption);
        return result;
    }
    QStringList shownCaptions() {
        QStringList result;
        for (int row = 0; row < view()->model()->rowCount(); ++row)
            result << view()->model()->index(row, 0).data().toString();
        return result;
    }

private slots:
    // Each test runs in a fresh temporary folder made current, so the relative "dat/..." paths
    // resolve inside it. cleanup switches back before the folder is deleted.
    void init() {
        previousFolder_ = QDir::currentPath();
        folder_ = std::make_unique<QTemporaryDir>();
        QVERIFY(folder_->isValid());
        QVERIFY(QDir(folder_->path()).mkpath(QStringLiteral("dat")));
        QVERIFY(QDir::setCurrent(folder_->path()));
        // Five rows, "a" to "e", and an empty day log.
        writeFile(QStringLiteral("dat/todo.lst"), "a\r\nb\r\nc\r\nd\r\ne\r\n");
        writeFile(QStringLiteral("dat/done.lst"), "");
        workspace_ = std::make_unique<Workspace>();
        messages_.clear();
        page_ = std::make_unique<TriviaPage>(*workspace_, messages_, clock_);
        // Attached before loadTrivia, so the first load is checked against Qt's model rules too.
        modelTester_ = std::make_unique<QAbstractItemModelTester>(
            view()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // showsTheListWithItsControls checks that minimumSizeHint fits within 737 x 579.
        page_->resize(737, 579);
        page_->loadTrivia();
        page_->show();
        // Waiting until the window is exposed makes visualRect, indexAt and the synthetic mouse
        // events work on laid-out rows.
        QVERIFY(QTest::qWaitForWindowExposed(page_.get()));
    }
    void cleanup() {
        // Tester before page, and page before the workspace the page was built over. The folder is
        // restored before the temporary one is removed.
        modelTester_.reset();
        page_.reset();
        workspace_.reset();
        QDir::setCurrent(previousFolder_);
        folder_.reset();
    }

    void showsTheListWithItsControls() {
        QCOMPARE(page_->objectName(), QStringLiteral("ListTodoGroupBox"));
        QCOMPARE(page_->title(), QStringLiteral("Trivia"));
        QVERIFY(view()->horizontalHeader()->isHidden());
        QVERIFY(view()->verticalHeader()->isHidden());
        QVERIFY(view()->showGrid());
        QCOMPARE(view()->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(view()->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(shownCaptions(), (QStringList{"a", "b", "c", "d", "e"}));
        QCOMPARE(view()->model()->index(0, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(),
                 Qt::Unchecked);
        // Takes the first QLabel found under the page.
        QCOMPARE(page_->findChild<QLabel*>()->text(), QStringLiteral("New To Dos:"));
        QCOMPARE(child<QPushButton>("SaveTodoButton")->text(), QStringLiteral("Add"));
        QCOMPARE(child<QPushButton>("DeleteTodo")->text(), QStringLiteral("Delete"));
        QCOMPARE(child<QPushButton>("CleanUpTodoBtn")->text(), QStringLiteral("Clean Up"));
        QCOMPARE(page_->updateToDesktopButton()->objectName(), QStringLiteral("UpdateToDesktop"));
        QCOMPARE(page_->updateToDesktopButton()->text(), QStringLiteral("Update to Desktop"));
        const QSize needed = page_->minimumSizeHint();
        QVERIFY2(needed.width() <= 737 && needed.height() <= 579,
                 qPrintable(QStringLiteral("%1 x %2").arg(needed.width()).arg(needed.height())));
    }

    void neighbouringRowsArePaintedDifferently() {
        QString fault = testing::stripingFault(view(), 0, 5);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        // The stripes follow the rows' places, not the rows: a moved row takes the colour of
        // where it lands.
        QVERIFY(dropRow(0, 2));
        // dropRow leaves the moved row selected. Clearing it means the second check compares rows
        // that are not selected.
        view()->clearSelection();
        fault = testing::stripingFault(view(), 0, 5);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    void tickingStrikesTheRowThrough_data() {
        QTest::addColumn<bool>("byMouse");
        QTest::newRow("space key") << false;
        QTest::newRow("click on the check box") << true;
    }
    void tickingStrikesTheRowThrough() {
        QFETCH(bool, byMouse);
        const QModelIndex index = view()->model()->index(1, 0);
        // The mouse path asks the view's style where the check indicator of row 1 sits and clicks
        // its centre. The key path makes row 1 current and presses Space.
        auto toggle = [&] {
            if (byMouse) {
                QStyleOptionViewItem option;
                option.initFrom(view());
                option.rect = view()->visualRect(index);
                option.features |= QStyleOptionViewItem::HasCheckIndicator;
                const QRect box = view()->style()->subElementRect(
                    QStyle::SE_ItemViewItemCheckIndicator, &option, view());
                QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, box.center());
            } else {
                view()->setCurrentIndex(index);
                QTest::keyClick(view(), Qt::Key_Space);
            }
        };
        toggle();
        QVERIFY(list().rows()[1].ticked);
        QVERIFY(index.data(Qt::FontRole).value<QFont>().strikeOut());
        // Only the ticked row is struck through; row 0 stays plain.
        QVERIFY(!view()->model()->index(0, 0).data(Qt::FontRole).value<QFont>().strikeOut());
        // A second toggle unticks the row and removes the strike-out.
        toggle();
        QVERIFY(!list().rows()[1].ticked);
        QVERIFY(!index.data(Qt::FontRole).value<QFont>().strikeOut());
    }

    void addAppendsAndCommits_data() {
        QTest::addColumn<bool>("byEnter");
        QTest::newRow("Add button") << false;
        QTest::newRow("Enter in the edit box") << true;
    }
    void addAppendsAndCommits() {
        QFETCH(bool, byEnter);
        list().setTicked(0, true);
        QTest::keyClicks(newTodo(), QStringLiteral(" call Anna "));
        if (byEnter)
            QTest::keyClick(newTodo(), Qt::Key_Return);
        else
            click("SaveTodoButton");
        QVERIFY(messages_.errors.isEmpty());
        // The new row is kept exactly as typed, leading and trailing spaces included, and is
        // appended after the remaining rows.
        QCOMPARE(shownCaptions(), (QStringList{"b", "c", "d", "e", " call Anna "}));
        QVERIFY(newTodo()->text().isEmpty());
        QCOMPARE(readFile(QStringLiteral("dat/todo.lst")),
                 QByteArray("b\r\nc\r\nd\r\ne\r\n call Anna \r\n"));
        QCOMPARE(readFile(QStringLiteral("dat/done.lst")),
                 QByteArray("#2024-03-05/14:30:00/a\r\n"));
    }

    // Add commits at once: the ticked rows leave and the new one comes, row by row, so the
    // row the user had selected stays selected.
    void selectionStaysOnItsRowThroughAddAndCommit() {
        // Row 3 is "d". The commit removes "a" and appends "f", so "d" moves to row 2 and must
        // stay the one selected row.
        view()->selectRow(3);
        QAbstractItemModel* model = view()->model();
        QVERIFY(model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole));
        QTest::keyClicks(newTodo(), QStringLiteral("f"));
        click("SaveTodoButton");
        QCOMPARE(shownCaptions(), (QStringList{"b", "c", "d", "e", "f"}));
        const QModelIndexList selected = view()->selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.first().data().toString(), QStringLiteral("d"));
    }

    void duplicateShowsTheMessageAndStillCommits() {
        // Row 2 is "c", which is also the caption typed below.
        list().setTicked(2, true);
        QTest::keyClicks(newTodo(), QStringLiteral("c"));
        click("SaveTodoButton");
        QCOMPARE(messages_.informations, QStringList{QStringLiteral("Events already exists!")});
        // The duplicate keeps its text in the box and is not added. The commit still runs, so the
        // ticked "c" leaves the list and goes to done.lst.
        QCOMPARE(newTodo()->text(), QStringLiteral("c"));
        QCOMPARE(shownCaptions(), (QStringList{"a", "b", "d", "e"}));
        QCOMPARE(readFile(QStringLiteral("dat/done.lst")),
                 QByteArray("#2024-03-05/14:30:00/c\r\n"));

        // "c" is no longer in the list, so the same text is now added without a message and goes
        // to the end.
        click("SaveTodoButton");
        QCOMPARE(messages_.informations.size(), 1);
        QCOMPARE(shownCaptions(), (QStringList{"a", "b", "d", "e", "c"}));
    }

    void deleteRemovesTheSelectedRowUntilTheNextCommit() {
        QTest::keyClicks(newTodo(), QStringLiteral("draft"));
        view()->selectRow(1);
        click("DeleteTodo");
        // "b" leaves the view and the box is cleared. Both files stay as they were until a commit.
        QCOMPARE(shownCaptions(), (QStringList{"a", "c", "d", "e"}));
        QVERIFY(newTodo()->text().isEmpty());
        QCOMPARE(readFile(QStringLiteral("dat/todo.lst")), QByteArray("a\r\nb\r\nc\r\nd\r\ne\r\n"));
        QCOMPARE(readFile(QStringLiteral("dat/done.lst")), QByteArray(""));

        view()->clearSelection();
        QTest::keyClicks(newTodo(), QStringLiteral("draft"));
        // With no row selected, Delete only clears the box: the list keeps its four rows.
        click("DeleteTodo");
        QCOMPARE(list().size(), 4u);
        QVERIFY(newTodo()->text().isEmpty());

        click("CleanUpTodoBtn");
        QCOMPARE(readFile(QStringLiteral("dat/todo.lst")), QByteArray("a\r\nc\r\nd\r\ne\r\n"));
    }

    void droppedRowLandsBeforeTheRowUnderIt_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("target");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<int>("selected");
        // The last column is where the dropped row ends up. It must be selected there and still
        // ticked. Row 4 onto row 1 puts "e" before "b" at row 1. Row 2 onto itself changes
        // nothing.
        QTest::newRow("row 0 onto row 3") << 0 << 3 << QStringList{"b", "c", "a", "d", "e"} << 2;
        QTest::newRow("row 4 onto row 1") << 4 << 1 << QStringList{"a", "e", "b", "c", "d"} << 1;
        QTest::newRow("row 1 below the last row")
            << 1 << -1 << QStringList{"a", "c", "d", "e", "b"} << 4;
        QTest::newRow("row 2 onto itself") << 2 << 2 << QStringList{"a", "b", "c", "d", "e"} << 2;
    }
    void droppedRowLandsBeforeTheRowUnderIt() {
        QFETCH(int, from);
        QFETCH(int, target);
        QFETCH(QStringList, order);
        QFETCH(int, selected);
        list().setTicked(static_cast<std::size_t>(from), true);
        QVERIFY(dropRow(from, target));
        QCOMPARE(captions(), order);
        QCOMPARE(shownCaptions(), order);
        QVERIFY(list().rows()[static_cast<std::size_t>(selected)].ticked);
        QCOMPARE(view()->selectionModel()->selectedRows().value(0).row(), selected);
        // Nothing is saved by a drop.
        QCOMPARE(readFile(QStringLiteral("dat/todo.lst")), QByteArray("a\r\nb\r\nc\r\nd\r\ne\r\n"));
    }

    void dragStartsWithTheLeftButtonOnARowPastTheThreshold_data() {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<bool>("onRow");
        QTest::addColumn<int>("distance");
        QTest::addColumn<bool>("starts");
        // Read from QApplication, so the distances below sit just past the platform threshold (+2)
        // or just inside it (-1).
        const int threshold = QApplication::startDragDistance();
        QTest::newRow("left button past the threshold")
            << Qt::LeftButton << true << threshold + 2 << true;
        QTest::newRow("left button within the threshold")
            << Qt::LeftButton << true << threshold - 1 << false;
        QTest::newRow("right button") << Qt::RightButton << true << threshold + 20 << false;
        QTest::newRow("press below the last row")
            << Qt::LeftButton << false << threshold + 20 << false;
    }
    void dragStartsWithTheLeftButtonOnARowPastTheThreshold() {
        QFETCH(Qt::MouseButton, button);
        QFETCH(bool, onRow);
        QFETCH(int, distance);
        QFETCH(bool, starts);
        const QRect second = view()->visualRect(view()->model()->index(1, 0));
        // Three pixels above the bottom of the viewport, below the five rows. The check after it
        // confirms that no row is there.
        const QPoint start =
            onRow ? second.center() : QPoint(second.center().x(), view()->viewport()->height() - 3);
        QVERIFY(onRow == view()->indexAt(start).isValid());
        QSignalSpy started(view(), &RowListView::rowDragStarted);
        QTest::mousePress(view()->viewport(), button, {}, start);
        QTest::mouseMove(view()->viewport(), start + QPoint(distance, 0));
        QTest::mouseRelease(view()->viewport(), button, {}, start + QPoint(distance, 0));
        // Only a left-button press on a row, moved past the threshold, emits rowDragStarted, once.
        // Its first argument is the pressed row, 1.
        QCOMPARE(started.size(), starts ? 1 : 0);
        if (starts)
            QCOMPARE(started.first().first().toInt(), 1);
    }

    void addRefusesTextTheCodePageCannotHoldAndKeepsIt() {
        workspace_->settings().codePage = "GBK";
        workspace_->applyCodePage();
        const QByteArray before = readFile(QStringLiteral("dat/todo.lst"));
        QTest::keyClicks(newTodo(), QStringLiteral("Party "));
        // Inserted rather than typed, so the non-BMP character reaches the box in one piece.
        newTodo()->insert(QStringLiteral("\U0001F389"));
        click("SaveTodoButton");
        QCOMPARE(messages_.errors.size(), 1);
        QVERIFY2(messages_.errors.first().contains(QStringLiteral("U+1F389")),
                 qPrintable(messages_.errors.first()));
        QCOMPARE(newTodo()->text(), QStringLiteral("Party \U0001F389"));
        QCOMPARE(shownCaptions(), (QStringList{"a", "b", "c", "d", "e"}));
        QCOMPARE(readFile(QStringLiteral("dat/todo.lst")), before);

        // The next row still reaches the file.
        newTodo()->setText(QStringLiteral("Party"));
        // The refused row did not block later adds: "Party" is appended to the file, and the error
        // count stays at 1.
        click("SaveTodoButton");
        QCOMPARE(messages_.errors.size(), 1);
        QCOMPARE(readFile(QStringLiteral("dat/todo.lst")), before + "Party\r\n");
    }

    void failedCommitIsShownAndKeepsTheNewRow() {
        QFile::remove(QStringLiteral("dat/done.lst"));
        QTest::keyClicks(newTodo(), QStringLiteral("new"));
        click("SaveTodoButton");
        QCOMPARE(messages_.errors, QStringList{QStringLiteral(
                                       "Cannot append to file \"dat/done.lst\". File not found.")});
        QCOMPARE(shownCaptions(), (QStringList{"a", "b", "c", "d", "e", "new"}));
        QCOMPARE(readFile(QStringLiteral("dat/todo.lst")), QByteArray("a\r\nb\r\nc\r\nd\r\ne\r\n"));
    }

    void missingListFileLeavesThePageEmpty() {
        QFile::remove(QStringLiteral("dat/todo.lst"));
        // loadTrivia throws, and the rows loaded in init are gone: the view is left with none.
        QVERIFY_THROWS_EXCEPTION(std::exception, page_->loadTrivia());
        QCOMPARE(view()->model()->rowCount(), 0);
    }
};

QTEST_MAIN(TriviaPageTest)
#include "trivia_page_test.moc"
