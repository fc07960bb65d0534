/*
 * Tests row reordering, mostly on StringGridModel itself, whose cell(col, row) and gridRowCount
 * count the title row as row 0. reorderGridRows takes the file-row numbers in their new order.
 * When they form an exact permutation of 1 to the row count, it moves whole rows, number column
 * included, in one layout change. Any other list leaves the rows untouched and emits no layout
 * signal. The last test checks the same through StringGrid::reorderRows on a shown grid.
 */
#include "controls/StringGrid.h"
#include "controls/StringGridModel.h"

#include "support/QtPrinters.h"

#include <QHeaderView>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Rows whose four cells say which row they were appended as: "col:row".
void appendRows(StringGridModel &model, int count)
{
    for (int i = 0; i < count; ++i) {
        model.setGridRowCount(model.gridRowCount() + 1);
        const int r = model.gridRowCount() - 1;
        for (int c = 0; c < StringGridModel::ColCount; ++c)
            model.setCell(c, r, QStringLiteral("%1:%2").arg(c).arg(r));
    }
}

// Unlike the grid fixture's helper, this includes the title row as the first entry.
QStringList column(const StringGridModel &model, int col)
{
    QStringList texts;
    for (int r = 0; r < model.gridRowCount(); ++r)
        texts << model.cell(col, r);
    return texts;
}

TEST(StringGridReorderTest, wholeRowsMoveNumbersIncludedInOneLayoutChange)
{
    StringGridModel model;
    model.setCell(0, 0, QStringLiteral("title"));
    appendRows(model, 4);
    const QPersistentModelIndex third(model.index(2, 1)); // cell (2, 3)
    QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);

    // New row 1 takes old row 3, row 2 takes old row 1, row 3 takes old row 4 and row 4 takes old
    // row 2.
    model.reorderGridRows({3, 1, 4, 2});

    EXPECT_EQ(layouts.size(), 1);
    EXPECT_EQ(column(model, 0),
              (QStringList{QStringLiteral("title"), QStringLiteral("0:3"), QStringLiteral("0:1"),
                           QStringLiteral("0:4"), QStringLiteral("0:2")}));
    EXPECT_EQ(column(model, 3),
              (QStringList{QString(), QStringLiteral("3:3"), QStringLiteral("3:1"),
                           QStringLiteral("3:4"), QStringLiteral("3:2")}));
    // Old grid row 3 is now grid row 1, so its persistent index moved to model row 0 and still
    // reads the text appended as cell (2, 3).
    EXPECT_EQ(third.row(), 0);
    EXPECT_EQ(third.column(), 1);
    EXPECT_EQ(third.data().toString(), QStringLiteral("2:3"));
}

class NoPermutationTest : public ::testing::TestWithParam<QList<int>> {};

TEST_P(NoPermutationTest, changesNothing)
{
    StringGridModel model;
    appendRows(model, 4);
    const QStringList before = column(model, 1);
    QSignalSpy layouts(&model, &QAbstractItemModel::layoutAboutToBeChanged);

    model.reorderGridRows(GetParam());

    EXPECT_EQ(column(model, 1), before);
    EXPECT_EQ(layouts.size(), 0);
}

// None of these is a permutation of 1 to 4: an empty list, one too short, one with a duplicate and
// an extra entry, one with a duplicate, one naming the title row 0, one naming row 5 past the end,
// and one with -1.
INSTANTIATE_TEST_SUITE_P(Orders, NoPermutationTest,
                         ::testing::Values(QList<int>{}, QList<int>{2, 1, 3},
                                           QList<int>{1, 2, 3, 4, 4}, QList<int>{1, 1, 2, 3},
                                           QList<int>{0, 1, 2, 3}, QList<int>{1, 2, 3, 5},
                                           QList<int>{-1, 1, 2, 3}));

TEST(StringGridReorderTest, currentRowAndShownNumbersTravelWithTheirCells)
{
    StringGrid grid;
    grid.resize(600, 300);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    for (int r = 1; r <= 3; ++r) {
        grid.setRowCount(r + 1);
        grid.setCells(0, r, QString::number(r));
        grid.setCells(1, r, QStringLiteral("file %1").arg(r));
    }
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid.cellRect(1, 3).center());
    ASSERT_EQ(grid.Row(), 3);

    grid.reorderRows({3, 2, 1});

    EXPECT_EQ(grid.Row(), 1);
    EXPECT_EQ(grid.Cells(1, grid.Row()), QStringLiteral("file 3"));
    const QAbstractItemModel *model = grid.model();
    EXPECT_EQ(model->headerData(0, Qt::Vertical).toString(), QStringLiteral("3"));
    EXPECT_EQ(model->headerData(2, Qt::Vertical).toString(), QStringLiteral("1"));
    // Visual indices equal to the sections show that the rows moved in the model, not by moving
    // header sections.
    for (int section = 0; section < 3; ++section)
        EXPECT_EQ(grid.verticalHeader()->visualIndex(section), section);
}

} // namespace
