// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/painted_rows.h"
#include "ui/lists/ticked_rows_model.h"

#include <QAbstractItemModelTester>
#include <QFont>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <vector>

using namespace kelvaro;

namespace {

// A list shaped like the job list: name, place, comments, and a tick per row.
class ThreeColumnModel final : public TickedRowsModel {
public:
    // One list row: the three cell texts and the tick that the first column shows.
    struct Row {
        QString name, place, comments;
        bool ticked = false;
    };
    // Public so each test can fill the rows directly and read back the ticks the model stores.
    std::vector<Row> rows;

    // The three header titles, read back by headerData.
    ThreeColumnModel() : TickedRowsModel({"Job List", "Places", "Add-ons"}) {}
    // A flat list: any valid parent has no rows, as QAbstractItemModelTester requires.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows.size());
    }

protected:
    // Column 0 is the name and column 1 the place. Any other column gives the comments.
    QString cellText(int row, int column) const override {
        const Row& r = rows[static_cast<std::size_t>(row)];
        return column == 0 ? r.name : column == 1 ? r.place : r.comments;
    }
    bool isTicked(int row) const override { return rows[static_cast<std::size_t>(row)].ticked; }
    void storeTick(int row, bool ticked) override {
        rows[static_cast<std::size_t>(row)].ticked = ticked;
    }
};

// Every row gets the same place and comment, so only name and tick vary between rows.
ThreeColumnModel::Row row(const char* name, bool ticked) {
    return {QString::fromLatin1(name), QStringLiteral("Shop"), QStringLiteral("(note)"), ticked};
}

} // namespace

class TickedRowsModelTest final : public QObject {
    Q_OBJECT

private slots:
    // What the user sees: neighbouring rows painted unlike each other in every column,
    // ticked or not, with the first row on the view's own background.
    void neighbouringRowsArePaintedDifferently() {
        ThreeColumnModel model;
        // Ticked and unticked rows are mixed, so the striping is checked regardless of ticks.
        model.rows = {row("a", false), row("b", true), row("c", false), row("d", true),
                      row("e", true)};
        // The tester checks the model's consistency for as long as it lives, and reports failures
        // through QtTest.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QTableView view;
        view.setModel(&model);
        view.resize(480, 300);
        view.show();
        // Grabbing the viewport only yields real painting once the window is exposed.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Each of the three columns must show the same alternation.
        for (int column = 0; column < 3; ++column) {
            const QString fault = testing::stripingFault(&view, column, 5);
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }
    }

    void tickedRowsAreStruckThroughInEveryColumn_data() {
        QTest::addColumn<bool>("ticked");
        QTest::newRow("ticked row") << true;
        QTest::newRow("unticked row") << false;
    }
    void tickedRowsAreStruckThroughInEveryColumn() {
        QFETCH(bool, ticked);
        ThreeColumnModel model;
        model.rows = {row("a", ticked)};
        for (int column = 0; column < 3; ++column) {
            // The font is read for every column, because the strike-out must cover the whole row
            // and not just the ticked cell.
            const QFont font = model.index(0, column).data(Qt::FontRole).value<QFont>();
            QCOMPARE(font.strikeOut(), ticked);
            // Only the strike-out is the model's; bold, italic and size come from the view.
            QVERIFY(!font.resolveMask() || font.resolveMask() == QFont::StrikeOutResolved);
        }
        // The check state of column 0 mirrors the row's tick.
        QCOMPARE(model.index(0, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(),
                 ticked ? Qt::Checked : Qt::Unchecked);
    }

    void onlyTheFirstColumnCarriesTheTick() {
        ThreeColumnModel model;
        model.rows = {row("a", true)};
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(model.flags(model.index(0, 0)) & Qt::ItemIsUserCheckable);
        for (int column = 1; column < 3; ++column) {
            QVERIFY(!(model.flags(model.index(0, column)) & Qt::ItemIsUserCheckable));
            QVERIFY(!model.index(0, column).data(Qt::CheckStateRole).isValid());
            // Setting a check state on a later column is refused, and the test then confirms the
            // stored tick is left as it was.
            QVERIFY(!model.setData(model.index(0, column), Qt::Unchecked, Qt::CheckStateRole));
        }
        QVERIFY(model.rows[0].ticked);
        // Column 1 still gives its text, the place "Shop".
        QCOMPARE(model.index(0, 1).data().toString(), QStringLiteral("Shop"));
        QCOMPARE(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QStringLiteral("Add-ons"));
    }

    void tickingStoresAndRepaintsTheWholeRow() {
        ThreeColumnModel model;
        model.rows = {row("a", false), row("b", false)};
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Counts dataChanged emissions, so the range a single tick announces can be checked.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QVERIFY(model.setData(model.index(1, 0), Qt::Checked, Qt::CheckStateRole));
        QVERIFY(model.rows[1].ticked);
        QVERIFY(!model.rows[0].ticked);
        // A single signal spans columns 0 to 2, the last of three. Views therefore repaint the
        // strike-out in every cell of the row.
        QCOMPARE(changed.size(), 1);
        const auto from = changed.first().at(0).value<QModelIndex>();
        const auto to = changed.first().at(1).value<QModelIndex>();
        QCOMPARE(from, model.index(1, 0));
        QCOMPARE(to, model.index(1, 2));
        QVERIFY(model.index(1, 2).data(Qt::FontRole).value<QFont>().strikeOut());

        // Unticking clears both the stored tick and the strike-out in the last column.
        QVERIFY(model.setData(model.index(1, 0), Qt::Unchecked, Qt::CheckStateRole));
        QVERIFY(!model.rows[1].ticked);
        QVERIFY(!model.index(1, 2).data(Qt::FontRole).value<QFont>().strikeOut());
    }
};

QTEST_MAIN(TickedRowsModelTest)
#include "ticked_rows_model_test.moc"
