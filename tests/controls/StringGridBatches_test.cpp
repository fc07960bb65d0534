/*
 * Tests StringGrid's batch calls on a shown grid. appendRows takes many rows in one model
 * insertion, filling short rows with empty cells and dropping texts past the fourth column.
 * clearColumn empties one column's file rows in one change. The last test checks that a long name
 * keeps its stored text but is shown with its line break replaced, elided in the middle and whole
 * in its tooltip, while a short cell gets no tooltip.
 */
#include "ShownGridTest.h"
#include "controls/StringGrid.h"

#include "support/QtPrinters.h"

#include <QApplication>
#include <QHelpEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

// Rows taken in and emptied many at a time, and how long texts show.
class StringGridBatchesTest : public ShownGridTest {};

TEST_F(StringGridBatchesTest, appendingRowsInOneStepKeepsTheRowsBeforeAndTheCurrentRow)
{
    appendRows(2);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid.cellRect(1, 2).center());
    QSignalSpy inserts(grid.model(), &QAbstractItemModel::rowsInserted);
    // The first row has two texts, so its last two cells stay empty; the second has five, and the
    // fifth is dropped since the grid has four columns.
    grid.appendRows({{QStringLiteral("3"), QStringLiteral("c")},
                     {QStringLiteral("4"), QStringLiteral("d"), QStringLiteral("4 KB"),
                      QStringLiteral("/e/"), QStringLiteral("dropped")}});
    EXPECT_EQ(grid.RowCount(), 5);
    EXPECT_EQ(column(0), (QStringList{QStringLiteral("0:1"), QStringLiteral("0:2"),
                                      QStringLiteral("3"), QStringLiteral("4")}));
    EXPECT_EQ(column(3), (QStringList{QStringLiteral("3:1"), QStringLiteral("3:2"), QString(),
                                      QStringLiteral("/e/")}));
    // Vertical header section 3 is grid row 4, whose number cell holds "4".
    EXPECT_EQ(grid.model()->headerData(3, Qt::Vertical).toString(), QStringLiteral("4"));
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_EQ(inserts.size(), 1);
}

TEST_F(StringGridBatchesTest, appendingToAnEmptyGridMakesTheFirstRowCurrent)
{
    grid.appendRows({{QStringLiteral("1")}, {QStringLiteral("2")}});
    EXPECT_EQ(grid.Row(), 1);
    // An empty batch adds nothing: the count is the title row plus the two rows appended above.
    grid.appendRows({});
    EXPECT_EQ(grid.RowCount(), 3);
}

TEST_F(StringGridBatchesTest, clearingAColumnEmptiesItsFileCellsOnly)
{
    grid.setCells(2, 0, QStringLiteral("文件大小"));
    appendRows(3);
    QSignalSpy changes(grid.model(), &QAbstractItemModel::dataChanged);
    // Only rows 1 to 3 are emptied, in one dataChanged signal; the title cell (2, 0) is kept.
    grid.clearColumn(2);
    EXPECT_EQ(changes.size(), 1);
    grid.clearColumn(0);
    EXPECT_EQ(column(2), QStringList(3, QString()));
    EXPECT_EQ(column(0), QStringList(3, QString()));
    EXPECT_EQ(column(1),
              (QStringList{QStringLiteral("1:1"), QStringLiteral("1:2"), QStringLiteral("1:3")}));
    EXPECT_EQ(grid.Cells(2, 0), QStringLiteral("文件大小"));
    // Model index (2, 1) is cell (2, 3), one of the cleared cells.
    EXPECT_EQ(grid.model()->data(grid.model()->index(2, 1)).toString(), QString());
}

// Asks the cell under pos for its tooltip as the pointer resting there does.
QString tooltipAt(QWidget *viewport, const QPoint &pos)
{
    // A tooltip still showing from an earlier call would otherwise be read as this cell's, so it
    // is hidden and waited out first.
    QToolTip::hideText();
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
    QHelpEvent help(QEvent::ToolTip, pos, viewport->mapToGlobal(pos));
    QApplication::sendEvent(viewport, &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

TEST_F(StringGridBatchesTest, aLongNameIsCutInTheMiddleWithTheWholeInTheTooltipOnly)
{
    grid.setColWidths(1, 120);
    appendRows(2);
    const QString longName = QString(80, u'长') + QStringLiteral("\n.txt");
    grid.setCells(1, 2, longName);
    EXPECT_EQ(grid.textElideMode(), Qt::ElideMiddle);
    EXPECT_EQ(grid.Cells(1, 2), longName);
    // The line feed is shown as a visible symbol character, so the shown text differs from the
    // stored one in that one place.
    const QString shown = QString(80, u'长') + QStringLiteral("\u240A.txt");
    EXPECT_EQ(grid.model()->data(grid.model()->index(1, 0)).toString(), shown);
    EXPECT_EQ(tooltipAt(grid.viewport(), grid.cellRect(1, 2).center()), shown);
    EXPECT_EQ(tooltipAt(grid.viewport(), grid.cellRect(1, 1).center()), QString());
    QToolTip::hideText();
}

} // namespace
