// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/trivia/trivia_list.h"
#include "ui/lists/row_list_view.h"
#include "ui/lists/row_mime.h"
#include "ui/trivia/trivia_model.h"

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <memory>

using namespace kelvaro;

namespace {

// A view over the rows a to e, with one row selected.
struct Fixture {
    // Declared first so it outlives the model built over it. Members are destroyed in reverse
    // order: the view, then the tester, then the model, then the list.
    TriviaList list;
    std::unique_ptr<TriviaModel> model;
    // Every edit is checked against Qt's rules for models as well.
    std::unique_ptr<QAbstractItemModelTester> tester;
    RowListView view;

    Fixture() {
        // Rows 0 to 4 hold "a" to "e".
        for (const char* caption : {"a", "b", "c", "d", "e"})
            list.add(caption);
        model = std::make_unique<TriviaModel>(list);
        tester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        view.setModel(model.get());
    }
    QString selected() const {
        const QModelIndexList rows = view.selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.first().data().toString() : QStringLiteral("<none>");
    }
    // Reads the captions through the model's display data, so it shows what a view shows rather
    // than what the list holds.
    QStringList shown() const {
        QStringList result;
        for (int row = 0; row < model->rowCount(); ++row)
            result << model->index(row, 0).data().toString();
        return result;
    }
};

} // namespace

class TriviaModelTest final : public QObject {
    Q_OBJECT

private slots:
    // Each edit is told to the views row by row: a reset would drop the selection.
    void selectionStaysOnItsRowThroughAnEdit_data() {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("a row added") << "add" << QStringList{"a", "b", "c", "d", "e", "f"};
        QTest::newRow("a row before it deleted") << "delete" << QStringList{"a", "c", "d", "e"};
        QTest::newRow("a row dragged from before it to the end")
            << "move to the end" << QStringList{"b", "c", "d", "e", "a"};
        QTest::newRow("a row dragged from after it onto it")
            << "move onto it" << QStringList{"a", "b", "c", "e", "d"};
    }
    // Row 3 is "d", and each edit moves it. An add leaves it at 3; deleting row 1 brings it to 2;
    // moving row 0 to the end (-1) brings it to 2; moving row 4 onto row 3 puts "e" before it and
    // pushes it to 4. The selection must follow "d" every time.
    void selectionStaysOnItsRowThroughAnEdit() {
        QFETCH(QString, edit);
        QFETCH(QStringList, order);
        Fixture f;
        f.view.selectRow(3);
        // Zero resets shows the views were told of the edit as inserts, removes or moves.
        QSignalSpy reset(f.model.get(), &QAbstractItemModel::modelReset);
        if (edit == "add")
            QCOMPARE(f.model->add("f"), AddOutcome::Added);
        else if (edit == "delete")
            QVERIFY(f.model->removeRow(1));
        else if (edit == "move to the end")
            f.model->moveRow(0, -1);
        else
            f.model->moveRow(4, 3);
        QCOMPARE(f.shown(), order);
        QCOMPARE(f.selected(), QStringLiteral("d"));
        QCOMPARE(reset.size(), 0);
    }

    void commitDropsTheTickedRowsAndKeepsTheSelection() {
        Fixture f;
        f.view.selectRow(3);
        f.list.setTicked(0, true);
        f.list.setTicked(2, true);
        QSignalSpy reset(f.model.get(), &QAbstractItemModel::modelReset);
        QSignalSpy removed(f.model.get(), &QAbstractItemModel::rowsRemoved);
        // What a commit leaves: the unticked rows, read back from the file.
        f.list.remove(2);
        // Row 2 is removed before row 0 so that index 2 still means "c". The list is changed
        // behind the model, so refresh has to find the two missing rows itself.
        f.list.remove(0);
        f.model->refresh();
        QCOMPARE(f.shown(), (QStringList{"b", "d", "e"}));
        QCOMPARE(f.selected(), QStringLiteral("d"));
        // One rowsRemoved per dropped row: "a" and "c".
        QCOMPARE(removed.size(), 2);
        QCOMPARE(reset.size(), 0);
    }

    void loadOfOtherRowsShowsThemAfresh() {
        Fixture f;
        f.view.selectRow(1);
        // Every old row is replaced, so refresh finds nothing to match and resets. That drops the
        // selection on row 1.
        while (f.list.size() > 0)
            f.list.remove(0);
        f.list.add("x");
        f.list.add("y");
        QSignalSpy reset(f.model.get(), &QAbstractItemModel::modelReset);
        f.model->refresh();
        QCOMPARE(reset.size(), 1);
        QCOMPARE(f.shown(), (QStringList{"x", "y"}));
        QCOMPARE(f.selected(), QStringLiteral("<none>"));
    }

    void droppedRowMovesByTheDropRule_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("target");
        QTest::addColumn<QStringList>("order");
        // The dropped row lands before the target row, and -1 means below the last row. Row 0 onto
        // row 3: "a" goes before "d", giving b, c, a, d, e. Row 1 onto row 2 lands where it
        // already is, so nothing changes.
        QTest::newRow("row 0 onto row 3") << 0 << 3 << QStringList{"b", "c", "a", "d", "e"};
        QTest::newRow("row 4 onto row 0") << 4 << 0 << QStringList{"e", "a", "b", "c", "d"};
        QTest::newRow("row 1 below the last row")
            << 1 << -1 << QStringList{"a", "c", "d", "e", "b"};
        QTest::newRow("row 1 onto the next row") << 1 << 2 << QStringList{"a", "b", "c", "d", "e"};
        QTest::newRow("last row below the last row")
            << 4 << -1 << QStringList{"a", "b", "c", "d", "e"};
    }
    void droppedRowMovesByTheDropRule() {
        QFETCH(int, from);
        QFETCH(int, target);
        QFETCH(QStringList, order);
        Fixture f;
        // Ticks the dragged row so the check at the end can find it by caption wherever it lands.
        f.list.setTicked(static_cast<std::size_t>(from), true);
        const QString moved = f.shown().at(from);
        // QAbstractItemModel::mimeData hands its result to the caller, so the unique_ptr deletes
        // it.
        std::unique_ptr<QMimeData> data(f.model->mimeData({f.model->index(from, 0)}));
        QVERIFY(f.model->canDropMimeData(data.get(), Qt::MoveAction, target, 0, {}));
        QVERIFY(f.model->dropMimeData(data.get(), Qt::MoveAction, target, 0, {}));
        QCOMPARE(f.shown(), order);
        // The tick goes with the row.
        QVERIFY(f.list.rows()[static_cast<std::size_t>(order.indexOf(moved))].ticked);
    }

    void onlyRowsOfTheSameListAreTaken_data() {
        QTest::addColumn<QString>("source");
        QTest::newRow("a row of another trivia list") << "other list";
        QTest::newRow("a row index without origin") << "bare index";
        QTest::newRow("plain text") << "text";
        QTest::newRow("a row past the end") << "past the end";
    }
    void onlyRowsOfTheSameListAreTaken() {
        QFETCH(QString, source);
        Fixture f;
        // Holds the same five captions as f, so only the origin in the encoded row tells the two
        // lists apart.
        Fixture other;
        std::unique_ptr<QMimeData> data;
        // The four refusals are: another model's row, a row with no origin, plain text, and row 5
        // of this model, which has only rows 0 to 4.
        if (source == "other list")
            data.reset(other.model->mimeData({other.model->index(0, 0)}));
        else if (source == "bare index")
            data.reset(encodeRow(TriviaModel::rowMimeType, 0));
        else if (source == "past the end")
            data.reset(encodeRow(TriviaModel::rowMimeType, 5, originOf(f.model.get())));
        else {
            data = std::make_unique<QMimeData>();
            data->setText(QStringLiteral("a"));
        }
        // canDropMimeData and dropMimeData must both refuse, and the order must stay a to e.
        QVERIFY(!f.model->canDropMimeData(data.get(), Qt::MoveAction, 2, 0, {}));
        QVERIFY(!f.model->dropMimeData(data.get(), Qt::MoveAction, 2, 0, {}));
        QCOMPARE(f.shown(), (QStringList{"a", "b", "c", "d", "e"}));
    }
};

QTEST_MAIN(TriviaModelTest)
#include "trivia_model_test.moc"
