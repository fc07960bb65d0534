/*
 * Tests the four-column StringGrid as a shown widget. Row 0 is the title row and column 0 the
 * number column, both drawn by the fixed headers, so file cell (c, r) is model index (r - 1, c -
 * 1). The tests send real and hand-built mouse events to the viewport, the number header, the
 * title header and the corner button. They then read back cells, the current row, widths, pixels
 * and signals.
 */
#include "ShownGridTest.h"
#include "controls/StringGrid.h"

#include "support/QtPrinters.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class StringGridTest : public ShownGridTest {
protected:
    // The tests use cellRect of a fixed cell in the coordinates of the header viewport that draws
    // it, and of a file cell in the grid viewport's coordinates.
    QPoint numberCellCentre(int row) const { return grid.cellRect(0, row).center(); }

    // Builds the event by hand so that moves can carry the held left button, which the header
    // drags below need.
    void sendMouse(QWidget *target, QEvent::Type type, const QPoint &pos, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, pos, target->mapToGlobal(pos), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }

    // A press on the number cell of row from, moves across, and a release over row to.
    void dragNumber(int from, int to)
    {
        QWidget *numbers = grid.verticalHeader()->viewport();
        const QPoint start = numberCellCentre(from);
        const QPoint end = numberCellCentre(to);
        QTest::mousePress(numbers, Qt::LeftButton, Qt::NoModifier, start);
        // Moves go in 5-pixel steps from start toward end and stop short of it, so one last move
        // lands exactly on end. For y 37 to 87 the moves are at 37, 42 up to 82, and then at 87.
        const int step = end.y() > start.y() ? 5 : -5;
        for (int y = start.y(); (step > 0 ? y < end.y() : y > end.y()); y += step)
            sendMouse(numbers, QEvent::MouseMove, QPoint(start.x(), y), Qt::LeftButton);
        sendMouse(numbers, QEvent::MouseMove, end, Qt::LeftButton);
        QTest::mouseRelease(numbers, Qt::LeftButton, Qt::NoModifier, end);
    }
};

TEST_F(StringGridTest, startsWithFourColumnsAndOnlyTheHeaderRow)
{
    // A row count of 1 is the title row alone, and current row 0 means no file row is current.
    EXPECT_EQ(grid.ColCount(), 4);
    EXPECT_EQ(grid.RowCount(), 1);
    EXPECT_EQ(grid.Row(), 0);
}

TEST_F(StringGridTest, raisingRowCountAppendsAnEmptyRowAndKeepsTheOthers)
{
    grid.setCells(1, 0, QStringLiteral("title"));
    appendRows(2);
    grid.setRowCount(4);
    EXPECT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(column(1), (QStringList{QStringLiteral("1:1"), QStringLiteral("1:2"), QString()}));
    EXPECT_EQ(grid.Cells(1, 0), QStringLiteral("title"));
}

TEST_F(StringGridTest, cellsStoreTextUnchangedAndTheEmptyTextEmpties)
{
    appendRows(1);
    const QString text = QStringLiteral("  a\tb  文件 ");
    grid.setCells(2, 1, text);
    EXPECT_EQ(grid.Cells(2, 1), text);
    grid.setCells(2, 1, QString());
    EXPECT_EQ(grid.Cells(2, 1), QString());
}

TEST_F(StringGridTest, headerRowAndNumberColumnAreShownByTheFixedHeaders)
{
    grid.setCells(0, 0, QStringLiteral("序号"));
    grid.setCells(1, 0, QStringLiteral("文件名"));
    appendRows(1);
    // Title cell (1, 0) is horizontal section 0, number cell (0, 1) is vertical section 0, and
    // file cell (1, 1) is model index (0, 0).
    EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("文件名"));
    EXPECT_EQ(grid.model()->headerData(0, Qt::Vertical).toString(), QStringLiteral("0:1"));
    EXPECT_EQ(grid.model()->data(grid.model()->index(0, 0)).toString(), QStringLiteral("1:1"));
}

TEST_F(StringGridTest, settingRowCountToOneLeavesTheHeaderRow)
{
    grid.setCells(3, 0, QStringLiteral("所在路径"));
    appendRows(3);
    grid.setRowCount(1);
    EXPECT_EQ(grid.RowCount(), 1);
    EXPECT_EQ(grid.Row(), 0);
    EXPECT_EQ(grid.Cells(3, 0), QStringLiteral("所在路径"));
}

TEST_F(StringGridTest, firstFileRowBecomesCurrent)
{
    appendRows(2);
    EXPECT_EQ(grid.Row(), 1);
}

TEST_F(StringGridTest, rowsAreTwentyFivePixelsHighHeaderIncluded)
{
    appendRows(2);
    EXPECT_EQ(grid.cellRect(1, 0).height(), 25);
    EXPECT_EQ(grid.cellRect(1, 1).height(), 25);
    EXPECT_EQ(grid.cellRect(0, 2).height(), 25);
}

TEST_F(StringGridTest, columnWidthsAreSetInPixels)
{
    const int widths[] = {50, 240, 120, 300};
    for (int c = 0; c < 4; ++c)
        grid.setColWidths(c, widths[c]);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(grid.ColWidths(c), widths[c]) << c;
    appendRows(1);
    // Column 0's width is the number column's, shown by the number cell's rect.
    EXPECT_EQ(grid.cellRect(0, 1).width(), 50);
    EXPECT_EQ(grid.cellRect(2, 1).width(), 120);
}

TEST_F(StringGridTest, clickOnAFileCellSelectsTheWholeRow)
{
    appendRows(3);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid.cellRect(2, 3).center());
    EXPECT_EQ(grid.Row(), 3);
    const QModelIndexList selected = grid.selectionModel()->selectedIndexes();
    // The model holds only file columns 1 to 3, so a whole selected row is three indexes, all on
    // model row 2 for grid row 3.
    EXPECT_EQ(selected.size(), 3);
    for (const QModelIndex &index : selected)
        EXPECT_EQ(index.row(), 2);
}

TEST_F(StringGridTest, rightClickLeavesTheCurrentRow)
{
    appendRows(4);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid.cellRect(1, 2).center());
    QTest::mouseClick(grid.viewport(), Qt::RightButton, Qt::NoModifier,
                      grid.cellRect(1, 4).center());
    EXPECT_EQ(grid.Row(), 2);
}

TEST_F(StringGridTest, removingARowMovesTheRowsBelowUpUnchanged)
{
    appendRows(4);
    // Rows 3 and 4 move up to 2 and 3 with their number cells unchanged, so the numbers then read
    // 1, 3, 4.
    grid.removeRows(2, 1);
    EXPECT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(column(0),
              (QStringList{QStringLiteral("0:1"), QStringLiteral("0:3"), QStringLiteral("0:4")}));
    EXPECT_EQ(column(3),
              (QStringList{QStringLiteral("3:1"), QStringLiteral("3:3"), QStringLiteral("3:4")}));
}

// One case of removing a single row from four file rows: the row made current first, the row
// removed, and the current row expected afterward.
struct RemovalCase {
    const char *name;
    int current;
    int removed;
    int expectedCurrent;
};

// gtest calls this to print a case by its name in test output.
void PrintTo(const RemovalCase &c, std::ostream *os)
{
    *os << c.name;
}

class CurrentRowAfterRemoval : public StringGridTest,
                               public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(CurrentRowAfterRemoval, keepsItsIndexOrBecomesTheLastRow)
{
    appendRows(4);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid.cellRect(1, GetParam().current).center());
    ASSERT_EQ(grid.Row(), GetParam().current);
    // The current row keeps its number while that row still exists, even though other cells now
    // sit there: removing row 1 with row 3 current leaves row 3 current. When the number is past
    // the new end, the current row becomes the last row: with row 4 current, removing row 3 or row
    // 4 leaves row 3 current.
    grid.removeRows(GetParam().removed, 1);
    EXPECT_EQ(grid.Row(), GetParam().expectedCurrent);
}

INSTANTIATE_TEST_SUITE_P(StringGrid, CurrentRowAfterRemoval,
                         ::testing::Values(RemovalCase{"lastRowCurrentAndRemoved", 4, 4, 3},
                                           RemovalCase{"middleRowCurrentAndRemoved", 2, 2, 2},
                                           RemovalCase{"rowAboveCurrentRemoved", 3, 1, 3},
                                           RemovalCase{"rowBelowCurrentRemoved", 2, 4, 2},
                                           RemovalCase{"lastRowRemovedBelowCurrentLast", 4, 3, 3}),
                         [](const ::testing::TestParamInfo<RemovalCase> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(StringGridTest, removingTheOnlyRowLeavesNoCurrentRow)
{
    appendRows(1);
    grid.removeRows(1, 1);
    EXPECT_EQ(grid.RowCount(), 1);
    EXPECT_EQ(grid.Row(), 0);
}

TEST_F(StringGridTest, draggingANumberUpMovesTheWholeRowWithoutRenumbering)
{
    appendRows(3);
    dragNumber(3, 1);
    EXPECT_EQ(column(0),
              (QStringList{QStringLiteral("0:3"), QStringLiteral("0:1"), QStringLiteral("0:2")}));
    EXPECT_EQ(column(1),
              (QStringList{QStringLiteral("1:3"), QStringLiteral("1:1"), QStringLiteral("1:2")}));
    EXPECT_EQ(column(3),
              (QStringList{QStringLiteral("3:3"), QStringLiteral("3:1"), QStringLiteral("3:2")}));
    // Visual indices equal to the sections show that the move was made in the model, not by moving
    // header sections.
    for (int section = 0; section < 3; ++section)
        EXPECT_EQ(grid.verticalHeader()->visualIndex(section), section);
}

TEST_F(StringGridTest, draggingANumberDownInsertsTheRowAtTheReleasedRow)
{
    appendRows(4);
    dragNumber(1, 3);
    // Row 1 released over row 3 lands at position 3, and rows 2 and 3 move up.
    EXPECT_EQ(column(2), (QStringList{QStringLiteral("2:2"), QStringLiteral("2:3"),
                                      QStringLiteral("2:1"), QStringLiteral("2:4")}));
}

TEST_F(StringGridTest, theCurrentRowTravelsWithItsCells)
{
    appendRows(3);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid.cellRect(1, 3).center());
    dragNumber(3, 1);
    EXPECT_EQ(grid.Row(), 1);
    // The moved cells are read at the new current row, so the current row followed old row 3 to
    // position 1.
    EXPECT_EQ(grid.Cells(1, grid.Row()), QStringLiteral("1:3"));
}

TEST_F(StringGridTest, draggingShowsWhereTheRowWouldLand)
{
    appendRows(3);
    QWidget *numbers = grid.verticalHeader()->viewport();
    QTest::mousePress(numbers, Qt::LeftButton, Qt::NoModifier, numberCellCentre(3));
    sendMouse(numbers, QEvent::MouseMove, numberCellCentre(1), Qt::LeftButton);
    // The grid drawn mid-drag must differ from the grid after release, so the drag draws where the
    // row would land.
    const QImage during = grid.grab().toImage();
    QTest::mouseRelease(numbers, Qt::LeftButton, Qt::NoModifier, numberCellCentre(3));
    const QImage after = grid.grab().toImage();
    EXPECT_NE(during, after);
    EXPECT_EQ(column(0),
              (QStringList{QStringLiteral("0:1"), QStringLiteral("0:2"), QStringLiteral("0:3")}));
}

TEST_F(StringGridTest, releasingOverTheHeaderRowMovesNothing)
{
    appendRows(3);
    QWidget *numbers = grid.verticalHeader()->viewport();
    QTest::mousePress(numbers, Qt::LeftButton, Qt::NoModifier, numberCellCentre(2));
    // A point 10 pixels above the number viewport, over no file row; releasing there must leave
    // the order as it was.
    const QPoint aboveTheRows(numberCellCentre(2).x(), -10);
    sendMouse(numbers, QEvent::MouseMove, aboveTheRows, Qt::LeftButton);
    QTest::mouseRelease(numbers, Qt::LeftButton, Qt::NoModifier, aboveTheRows);
    EXPECT_EQ(column(0),
              (QStringList{QStringLiteral("0:1"), QStringLiteral("0:2"), QStringLiteral("0:3")}));
}

TEST_F(StringGridTest, draggingPastTheTopScrollsTheRowsUp)
{
    appendRows(40);
    QScrollBar *rows = grid.verticalScrollBar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows->maximum() > 0; }));
    rows->setValue(rows->maximum());
    const int bottom = rows->value();
    QWidget *numbers = grid.verticalHeader()->viewport();
    QTest::mousePress(numbers, Qt::LeftButton, Qt::NoModifier, numberCellCentre(40));
    // Each move held 5 pixels above the viewport is expected to scroll the rows by one, so three
    // moves lower the scroll value from the bottom by 3.
    const QPoint above(numberCellCentre(40).x(), -5);
    for (int i = 0; i < 3; ++i)
        sendMouse(numbers, QEvent::MouseMove, above, Qt::LeftButton);
    EXPECT_EQ(rows->value(), bottom - 3);
    // The section at y 2 is the topmost shown row, and section s is grid row s + 1.
    const int top = grid.verticalHeader()->logicalIndexAt(2) + 1;
    sendMouse(numbers, QEvent::MouseMove, numberCellCentre(top), Qt::LeftButton);
    QTest::mouseRelease(numbers, Qt::LeftButton, Qt::NoModifier, numberCellCentre(top));
    // Row 40 lands at the top shown row and the rows from there to 39 each move down one, so the
    // next row holds the top row's old text.
    EXPECT_EQ(grid.Cells(0, top), QStringLiteral("0:40"));
    EXPECT_EQ(grid.Cells(0, top + 1), QStringLiteral("0:%1").arg(top));
}

TEST_F(StringGridTest, everyColumnIsSizedByDraggingItsLineInTheTitleRow)
{
    grid.setColWidths(0, 50);
    grid.setColWidths(1, 100);
    // findChild takes the corner button, which sits above the number column.
    QWidget *corner = grid.findChild<QAbstractButton *>();
    ASSERT_NE(corner, nullptr);
    // A press 2 pixels inside the corner's right edge grabs the number column's line; dragging 30
    // pixels right widens the column from 50 to 80.
    const QPoint numberLine(corner->width() - 2, 10);
    QTest::mousePress(corner, Qt::LeftButton, Qt::NoModifier, numberLine);
    sendMouse(corner, QEvent::MouseMove, numberLine + QPoint(15, 0), Qt::LeftButton);
    sendMouse(corner, QEvent::MouseMove, numberLine + QPoint(30, 0), Qt::LeftButton);
    QTest::mouseRelease(corner, Qt::LeftButton, Qt::NoModifier, numberLine + QPoint(30, 0));
    EXPECT_EQ(grid.ColWidths(0), 80);

    QWidget *titles = grid.horizontalHeader()->viewport();
    // Just inside the right edge of column 1's title cell; dragging 40 pixels right takes the
    // width from 100 to 140.
    const QPoint titleLine(grid.cellRect(1, 0).right() - 1, 10);
    QTest::mousePress(titles, Qt::LeftButton, Qt::NoModifier, titleLine);
    sendMouse(titles, QEvent::MouseMove, titleLine + QPoint(40, 0), Qt::LeftButton);
    QTest::mouseRelease(titles, Qt::LeftButton, Qt::NoModifier, titleLine + QPoint(40, 0));
    EXPECT_EQ(grid.ColWidths(1), 140);
}

TEST_F(StringGridTest, aPressInsideTheCornerSizesNothing)
{
    grid.setColWidths(0, 50);
    QWidget *corner = grid.findChild<QAbstractButton *>();
    // At x 10 the press is far from the right edge of a 50-pixel corner, so the drag sizes
    // nothing.
    QTest::mousePress(corner, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    sendMouse(corner, QEvent::MouseMove, QPoint(40, 10), Qt::LeftButton);
    QTest::mouseRelease(corner, Qt::LeftButton, Qt::NoModifier, QPoint(40, 10));
    EXPECT_EQ(grid.ColWidths(0), 50);
}

TEST(StringGridBorderTest, hasNoBorderEvenUnderAWindowStyleSheet)
{
    QWidget window;
    // The parent's style sheet applies to QTableView widgets below it. A frame width of 0 and a
    // title row at y 0 show that the grid keeps no border despite it.
    window.setStyleSheet(QStringLiteral("QTableView { border: 5px solid red; }"));
    StringGrid grid(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(grid.frameWidth(), 0);
    EXPECT_EQ(grid.horizontalHeader()->geometry().top(), 0);
}

TEST_F(StringGridTest, pressingANumberDoesNotChangeTheCurrentRow)
{
    appendRows(3);
    // Row 1 became current when the rows were appended, and a click on a number cell leaves it
    // current.
    QTest::mouseClick(grid.verticalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      numberCellCentre(3));
    EXPECT_EQ(grid.Row(), 1);
}

TEST_F(StringGridTest, leftDoubleClickAnywhereSignals)
{
    appendRows(2);
    QSignalSpy spy(&grid, &StringGrid::dblClick);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier,
                       grid.cellRect(1, 2).center());
    EXPECT_EQ(grid.Row(), 2);
    // Besides the file cell, double clicks land below the last row, on a number cell and on the
    // corner button; each one signals, making four.
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier,
                       QPoint(5, grid.viewport()->height() - 5));
    QTest::mouseDClick(grid.verticalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier,
                       numberCellCentre(1));
    QTest::mouseDClick(grid.findChild<QAbstractButton *>(), Qt::LeftButton, Qt::NoModifier,
                       QPoint(5, 5));
    EXPECT_EQ(spy.count(), 4);
    QTest::mouseDClick(grid.viewport(), Qt::RightButton, Qt::NoModifier,
                       grid.cellRect(1, 1).center());
    EXPECT_EQ(spy.count(), 4);
}

TEST_F(StringGridTest, alignmentIsAskedWithLeftTopDefaults)
{
    appendRows(1);
    QList<std::tuple<int, int, Qt::Alignment, Qt::Alignment>> asked;
    // The callback takes the row before the column, unlike setCells, and gets left and top in h
    // and v as defaults to change.
    grid.onGetAlignment = [&asked](int ARow, int ACol, Qt::Alignment &h, Qt::Alignment &v) {
        asked.append({ARow, ACol, h, v});
        if (ACol == 2)
            h = Qt::AlignRight;
        v = Qt::AlignBottom;
    };
    const QVariant cell = grid.model()->data(grid.model()->index(0, 1), Qt::TextAlignmentRole);
    EXPECT_EQ(Qt::Alignment(cell.toInt()), Qt::AlignRight | Qt::AlignBottom);
    ASSERT_FALSE(asked.isEmpty());
    // The recorded tuple holds the alignments as they were passed in, before the callback changed
    // them: cell (2, 1) was asked with left and top.
    EXPECT_EQ(asked.last(),
              std::make_tuple(1, 2, Qt::Alignment(Qt::AlignLeft), Qt::Alignment(Qt::AlignTop)));
    const QVariant number = grid.model()->headerData(0, Qt::Vertical, Qt::TextAlignmentRole);
    EXPECT_EQ(Qt::Alignment(number.toInt()), Qt::AlignLeft | Qt::AlignBottom);
    EXPECT_EQ(std::get<0>(asked.last()), 1);
    EXPECT_EQ(std::get<1>(asked.last()), 0);
}

TEST_F(StringGridTest, gridTakesNoDropsItself)
{
    EXPECT_FALSE(grid.acceptDrops());
    EXPECT_FALSE(grid.viewport()->acceptDrops());
    EXPECT_FALSE(grid.verticalHeader()->viewport()->acceptDrops());
    EXPECT_FALSE(grid.horizontalHeader()->viewport()->acceptDrops());
}

TEST_F(StringGridTest, editingAndSortingAreOff)
{
    appendRows(1);
    EXPECT_EQ(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(grid.isSortingEnabled());
    EXPECT_EQ(grid.selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(grid.frameShape(), QFrame::NoFrame);
    EXPECT_FALSE(grid.model()->flags(grid.model()->index(0, 0)) & Qt::ItemIsEditable);
    // A click on a title cell neither sorts nor changes the current row.
    QTest::mouseClick(grid.horizontalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      grid.cellRect(1, 0).center());
    EXPECT_EQ(grid.Row(), 1);
}

TEST_F(StringGridTest, fixedCellsUseTheFixedColourAndFonts)
{
    grid.setCells(1, 0, QStringLiteral("文件名"));
    appendRows(1);
    const QImage titles = grid.horizontalHeader()->viewport()->grab().toImage();
    // The pixels sampled are 40 right and 8 down from a title cell's centre, and 4 in from a
    // number cell's top-right corner; both are expected in the fixed colour.
    EXPECT_EQ(titles.pixelColor(grid.cellRect(1, 0).center() + QPoint(40, 8)),
              QColor(0xB2, 0x8A, 0x57));
    const QImage numbers = grid.verticalHeader()->viewport()->grab().toImage();
    EXPECT_EQ(
        numbers.pixelColor(QPoint(grid.cellRect(0, 1).right() - 4, grid.cellRect(0, 1).top() + 3)),
        QColor(0xB2, 0x8A, 0x57));
    EXPECT_EQ(grid.horizontalHeader()->font().pixelSize(), 11);
    EXPECT_TRUE(grid.horizontalHeader()->font().bold());
    EXPECT_EQ(grid.font().pixelSize(), 16);
}

TEST_F(StringGridTest, fixedCellsStayWhenTheRestScrolls)
{
    for (int c = 1; c < 4; ++c)
        grid.setColWidths(c, 500);
    appendRows(40);
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid.verticalScrollBar()->maximum() > 0; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid.horizontalScrollBar()->maximum() > 0; }));
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
    grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
    // With both bars at their ends, file cell (1, 1) has scrolled off above and to the left, while
    // both headers stay at the grid's top and left edges.
    EXPECT_LT(grid.cellRect(1, 1).top(), 0);
    EXPECT_LT(grid.cellRect(1, 1).left(), 0);
    EXPECT_EQ(grid.horizontalHeader()->geometry().top(), 0);
    EXPECT_EQ(grid.verticalHeader()->geometry().left(), 0);
    EXPECT_TRUE(grid.horizontalHeader()->isVisible());
    EXPECT_TRUE(grid.verticalHeader()->isVisible());
}

TEST_F(StringGridTest, rightClickShowsThePopupMenuAtThePointer)
{
    QMenu menu;
    menu.addAction(QStringLiteral("one"));
    grid.setPopupMenu(&menu);
    appendRows(2);
    const QPoint pos = grid.viewport()->mapTo(grid.window(), grid.cellRect(1, 2).center());
    // The click goes through the window so that Qt's window handling turns the right button into a
    // context-menu event. A click sent straight to the viewport would not do that.
    QTest::mouseClick(grid.window()->windowHandle(), Qt::RightButton, Qt::NoModifier, pos);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); }));
    EXPECT_EQ(grid.Row(), 1);
    // Closing the menu keeps it from staying open into later tests.
    menu.close();
}

} // namespace
