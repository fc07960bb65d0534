/*
 * Drives the shown main window's file list through real mouse events and menu actions, then checks
 * what the grid holds. FileListTest finds the delete and clear actions once the base fixture has
 * shown the window. Its helpers list numbered files as one drop, scroll a cell into view before
 * clicking it, and send right-clicks through the window handle. The tests cover numbering across
 * deletes and clears, reordering by dragging a row number, which row is current after a delete,
 * the context menu, clears that race queued drops or removals, opening by double-click, and cell
 * alignment.
 */
#include "ShownWindowTest.h"
#include "ufrmMain/TfrmMain.h"

#include "OwnSettings.h"
#include "controls/StringGrid.h"
#include "support/QtPrinters.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {

class FileListTest : public ShownWindowTest {
protected:
    void SetUp() override
    {
        ShownWindowTest::SetUp();
        // The actions are found by object name, so a renamed action returns null and fails every
        // test here at setup.
        miDelete = window->findChild<QAction *>(QStringLiteral("miDelete"));
        miClean = window->findChild<QAction *>(QStringLiteral("miClean"));
        // A fatal failure in SetUp keeps gtest from running the test body, so no null action is
        // ever triggered.
        ASSERT_NE(miDelete, nullptr);
        ASSERT_NE(miClean, nullptr);
    }

    // Lists files named 1.txt, 2.txt, ... as one drop.
    void listFiles(int count)
    {
        QList<QUrl> items;
        // Numbering from 1 makes each file name match its expected row number, e.g. count 3 lists
        // 1.txt, 2.txt and 3.txt as rows 1 to 3.
        for (int i = 1; i <= count; ++i)
            items << QUrl::fromLocalFile(file(QString::number(i) + QStringLiteral(".txt")));
        // A single WMDropFiles call, so all files arrive as one drop in this order.
        window->WMDropFiles(items);
    }

    // The middle of a file cell of row, scrolled into view first: the grid is low.
    QPoint cellCentre(int col, int row) const
    {
        // Grid coordinates count the header row and the number column, but model indexes do not,
        // hence minus one on both: grid cell (1, 2) is model index (1, 0).
        sg->scrollTo(sg->model()->index(row - 1, col - 1));
        const QPoint centre = sg->cellRect(col, row).center();
        // EXPECT rather than ASSERT, because gtest's ASSERT needs a void function; the row in the
        // message names the cell that stayed out of view.
        EXPECT_TRUE(sg->viewport()->rect().contains(centre)) << row;
        return centre;
    }

    void clickRow(int row)
    {
        // Column 1 is the name cell; clicking it makes that row current.
        QTest::mouseClick(sg->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(1, row));
    }

    // A right-click as the desktop delivers it, so that the context menu event follows the press.
    void rightClickRow(int row)
    {
        // Mapped into window coordinates because the click goes to the window handle, not to the
        // viewport widget.
        const QPoint pos = sg->viewport()->mapTo(window.get(), cellCentre(1, row));
        QTest::mouseClick(window->windowHandle(), Qt::RightButton, Qt::NoModifier, pos);
    }

    void moveMouse(QWidget *target, const QPoint &pos)
    {
        // The event is built by hand so that it reports the left button as held, which the header
        // needs to treat the moves as a drag.
        QMouseEvent event(QEvent::MouseMove, pos, target->mapToGlobal(pos), Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
        // sendEvent delivers synchronously, so each step is handled before the next one.
        QApplication::sendEvent(target, &event);
    }

    QAction *miDelete = nullptr;
    QAction *miClean = nullptr;
};

// The header texts that row 0 must hold after showing, clearing and dragging.
const QStringList titles{QStringLiteral("序号"), QStringLiteral("文件名"),
                         QStringLiteral("文件大小"), QStringLiteral("所在路径")};

// Reads row 0 across every column, the number column included, so it can be compared with titles.
QStringList headerRow(const StringGrid *sg)
{
    QStringList texts;
    for (int c = 0; c < sg->ColCount(); ++c)
        texts << sg->Cells(c, 0);
    return texts;
}

TEST_F(FileListTest, showingTheWindowWritesTitlesAndWidths)
{
    EXPECT_EQ(sg->ColCount(), 4);
    EXPECT_EQ(sg->RowCount(), 1);
    EXPECT_EQ(headerRow(sg), titles);
    // Expected pixel widths, from the number column to the path column.
    const int widths[] = {50, 240, 120, 300};
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(sg->ColWidths(c), widths[c]) << c;
}

TEST_F(FileListTest, deletingLeavesTheNumbersAndTheNextRowRepeatsOne)
{
    listFiles(3);
    EXPECT_EQ(column(0),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    // Row 2 becomes current, so Delete removes 2.txt.
    clickRow(2);
    miDelete->trigger();
    EXPECT_EQ(column(0), (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
    EXPECT_EQ(column(1), (QStringList{QStringLiteral("1.txt"), QStringLiteral("3.txt")}));
    // The new row takes the number of its position, 3, which repeats the 3 already listed instead
    // of giving 4.
    window->WMDropFiles({QUrl::fromLocalFile(file(QStringLiteral("4.txt")))});
    EXPECT_EQ(column(0),
              (QStringList{QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("3")}));
}

TEST_F(FileListTest, afterClearingTheFirstFileIsNumberedOneAgain)
{
    listFiles(3);
    // Clear keeps the header row, and the next drop starts numbering from 1 again.
    miClean->trigger();
    EXPECT_EQ(sg->RowCount(), 1);
    EXPECT_EQ(headerRow(sg), titles);
    listFiles(1);
    EXPECT_EQ(column(0), QStringList{QStringLiteral("1")});
}

TEST_F(FileListTest, draggingTheThirdNumberAboveTheFirstGivesThreeOneTwo)
{
    listFiles(3);
    // The drag runs on the vertical header's viewport, where the number cells are.
    QWidget *numbers = sg->verticalHeader()->viewport();
    // cellRect(0, r) is row r's number cell, so this drags row 3's number onto row 1's.
    const QPoint from = sg->cellRect(0, 3).center();
    const QPoint to = sg->cellRect(0, 1).center();
    QTest::mousePress(numbers, Qt::LeftButton, Qt::NoModifier, from);
    // Steps of 5 pixels upward let the header see a drag that crosses rows; the next move then
    // ends exactly on the target.
    for (int y = from.y(); y >= to.y(); y -= 5)
        moveMouse(numbers, QPoint(from.x(), y));
    moveMouse(numbers, to);
    QTest::mouseRelease(numbers, Qt::LeftButton, Qt::NoModifier, to);
    // Numbers move with their rows, so the moved row keeps its 3.
    EXPECT_EQ(column(0),
              (QStringList{QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("2")}));
    EXPECT_EQ(column(1), (QStringList{QStringLiteral("3.txt"), QStringLiteral("1.txt"),
                                      QStringLiteral("2.txt")}));
    // Every row keeps the folder with a trailing slash in the path column after the move.
    EXPECT_EQ(column(3), QStringList(3, dir.path() + QLatin1Char('/')));
    EXPECT_EQ(headerRow(sg), titles);
}

// A delete case: the row current before, the numbers expected afterwards, and the row expected
// current afterwards.
struct DeleteCase {
    const char *name;
    int current;
    QStringList numbersLeft;
    int currentAfter;
};

// Prints only the name, so gtest messages show the case name instead of raw struct bytes.
void PrintTo(const DeleteCase &c, std::ostream *os)
{
    *os << c.name;
}

class FileListDeleteTest : public FileListTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(FileListDeleteTest, deletesTheCurrentRowAndMovesTheSelection)
{
    listFiles(3);
    clickRow(GetParam().current);
    miDelete->trigger();
    EXPECT_EQ(column(0), GetParam().numbersLeft);
    // Row() counts the header as row 0, so 1 is the first file.
    EXPECT_EQ(sg->Row(), GetParam().currentAfter);
}

// Deleting the last of three rows makes row 2 current; deleting row 1 or 2 keeps that index
// current, which now holds the row that moved up.
INSTANTIATE_TEST_SUITE_P(
    Rows, FileListDeleteTest,
    ::testing::Values(DeleteCase{"lastRowMakesTheNewLastRowCurrent", 3,
                                 QStringList{QStringLiteral("1"), QStringLiteral("2")}, 2},
                      DeleteCase{"otherRowMakesTheRowMovingUpCurrent", 1,
                                 QStringList{QStringLiteral("2"), QStringLiteral("3")}, 1},
                      DeleteCase{"middleRowMakesTheRowMovingUpCurrent", 2,
                                 QStringList{QStringLiteral("1"), QStringLiteral("3")}, 2}),
    [](const ::testing::TestParamInfo<DeleteCase> &info) { return std::string(info.param.name); });

TEST_F(FileListTest, rightClickShowsDeleteThenClearFirst)
{
    // Row 1 is current after the drop, and the right-click goes to row 2.
    listFiles(2);
    rightClickRow(2);
    // The menu follows the queued context menu event, so the test waits for it to show.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pm1->isVisible(); }));
    QStringList entries;
    for (const QAction *action : pm1->actions())
        entries << action->text();
    // Only the first two entries are checked; more may follow.
    EXPECT_EQ(entries.mid(0, 2),
              (QStringList{QStringLiteral("删除所选记录"), QStringLiteral("清空全部记录")}));
    // The right-click press leaves the current row where it was.
    EXPECT_EQ(sg->Row(), 1);
}

TEST_F(FileListTest, deleteAfterARightClickDeletesTheSelectedRow)
{
    listFiles(4);
    // Row 2 is current and row 4 gets the right-click; Delete must remove row 2, not the row under
    // the pointer.
    clickRow(2);
    rightClickRow(4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pm1->isVisible(); }));
    // The click goes to the centre of the Delete entry's own rectangle in the menu.
    QTest::mouseClick(pm1, Qt::LeftButton, Qt::NoModifier, pm1->actionGeometry(miDelete).center());
    // The menu closes only once the chosen action has been handled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pm1->isVisible(); }));
    EXPECT_EQ(column(0),
              (QStringList{QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("4")}));
}

TEST_F(FileListTest, deleteAndClearOnAnEmptyListChangeNothing)
{
    // With only the header, both actions must leave the header, current row 0 and the status
    // line's starting text as they were.
    miDelete->trigger();
    miClean->trigger();
    EXPECT_EQ(sg->RowCount(), 1);
    EXPECT_EQ(sg->Row(), 0);
    EXPECT_EQ(headerRow(sg), titles);
    EXPECT_EQ(lblMsg->text(), QStringLiteral("提示:"));
}

TEST_F(FileListTest, clearingALongListLeavesOnlyTheHeader)
{
    listFiles(3000);
    // 3000 files plus the header give 3001 rows.
    ASSERT_EQ(sg->RowCount(), 3001);
    // A current row other than 0, so clear must reset it.
    clickRow(2);
    miClean->trigger();
    EXPECT_EQ(sg->RowCount(), 1);
    EXPECT_EQ(sg->Row(), 0);
    EXPECT_EQ(headerRow(sg), titles);
}

TEST_F(FileListTest, clearEndsWithOnlyTheHeaderWhenRowsArriveMeanwhile)
{
    listFiles(3);
    // The queued drop can run only if the clear lets events through; either way the clear must end
    // with just the header.
    QMetaObject::invokeMethod(
        window.get(),
        [this] { window->WMDropFiles({QUrl::fromLocalFile(file(QStringLiteral("late.txt")))}); },
        Qt::QueuedConnection);
    miClean->trigger();
    EXPECT_EQ(sg->RowCount(), 1);
    EXPECT_EQ(headerRow(sg), titles);
}

TEST_F(FileListTest, clearEndsWithOnlyTheHeaderWhenRowsGoMeanwhile)
{
    listFiles(5);
    // Removed while the clear lets events through before the second column.
    QMetaObject::invokeMethod(
        window.get(),
        [this] {
            // The nested invoke delays the removal by one more pass of queued events.
            QMetaObject::invokeMethod(
                window.get(), [this] { sg->removeRows(1, 3); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    miClean->trigger();
    EXPECT_EQ(sg->RowCount(), 1);
    EXPECT_EQ(headerRow(sg), titles);
}

TEST_F(FileListTest, clearLeavesTheStatusLine)
{
    listFiles(1);
    // The .doc drop leaves a status message, which clear must not reset.
    window->WMDropFiles({QUrl::fromLocalFile(file(QStringLiteral("b.doc")))});
    const QString message = lblMsg->text();
    miClean->trigger();
    EXPECT_EQ(lblMsg->text(), message);
}

TEST_F(FileListTest, doubleClickOpensTheFileOfTheClickedRow)
{
    listFiles(3);
    // Grid cell (2, 2) is the second file's size cell, so any file cell opens its own row's file.
    QTest::mouseDClick(sg->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(2, 2));
    EXPECT_EQ(opened, QStringList{dir.filePath(QStringLiteral("2.txt"))});
}

TEST_F(FileListTest, doubleClickOnEitherOfTwoListingsOpensTheSameFile)
{
    const QUrl a = QUrl::fromLocalFile(file(QStringLiteral("a.txt")));
    // The same file dropped twice gives two rows; one is double-clicked on its name cell, the
    // other on its path cell.
    window->WMDropFiles({a, a});
    QTest::mouseDClick(sg->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(1, 1));
    QTest::mouseDClick(sg->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(3, 2));
    // One open per double-click, both of the same path.
    EXPECT_EQ(opened, QStringList(2, a.toLocalFile()));
}

TEST_F(FileListTest, doubleClickOnTheNumberOpensTheCurrentRowsFile)
{
    listFiles(3);
    clickRow(2);
    // The double-click lands on row 3's number but opens row 2's file, the current row.
    QTest::mouseDClick(sg->verticalHeader()->viewport(), Qt::LeftButton, Qt::NoModifier,
                       sg->cellRect(0, 3).center());
    EXPECT_EQ(opened, QStringList{dir.filePath(QStringLiteral("2.txt"))});
}

TEST_F(FileListTest, doubleClickOnAVanishedFileDoesNothing)
{
    listFiles(1);
    window->WMDropFiles({QUrl::fromLocalFile(file(QStringLiteral("b.doc")))});
    const QString message = lblMsg->text();
    // The file is removed after listing, so its row stays while the file is gone.
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("1.txt"))));
    QTest::mouseDClick(sg->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(1, 1));
    EXPECT_TRUE(opened.isEmpty());
    // No message replaces the earlier one, and the row is not removed.
    EXPECT_EQ(lblMsg->text(), message);
    EXPECT_EQ(sg->RowCount(), 2);
}

TEST_F(FileListTest, doubleClickOnAFolderDoesNothing)
{
    // A folder named like a text file is still listed as a row but must not open.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("old.txt")));
    window->WMDropFiles({QUrl::fromLocalFile(dir.filePath(QStringLiteral("old.txt")))});
    ASSERT_EQ(sg->RowCount(), 2);
    QTest::mouseDClick(sg->viewport(), Qt::LeftButton, Qt::NoModifier, cellCentre(1, 1));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(FileListTest, doubleClickOnAnEmptyListDoesNothing)
{
    // With only the header, the viewport centre hits no file cell.
    QTest::mouseDClick(sg->viewport(), Qt::LeftButton, Qt::NoModifier,
                       sg->viewport()->rect().center());
    EXPECT_TRUE(opened.isEmpty());
}

// A grid row and column, with the alignment expected there as horizontal and vertical flags
// combined.
struct AlignmentCase {
    int row;
    int col;
    Qt::Alignment expected;
};

void PrintTo(const AlignmentCase &c, std::ostream *os)
{
    *os << "row " << c.row << " col " << c.col;
}

class FileListAlignmentTest : public FileListTest,
                              public ::testing::WithParamInterface<AlignmentCase> {};

TEST_P(FileListAlignmentTest, numbersCentredOthersLeftAllVerticallyCentred)
{
    listFiles(2);
    // The window must have installed the alignment callback on the grid.
    ASSERT_TRUE(sg->onGetAlignment);
    Qt::Alignment h = Qt::AlignLeft;
    // AlignTop differs from every expected vertical flag, so a callback that left v alone would
    // fail.
    Qt::Alignment v = Qt::AlignTop;
    sg->onGetAlignment(GetParam().row, GetParam().col, h, v);
    EXPECT_EQ(h | v, GetParam().expected);
}

// Row 0 is the header; in header and file rows alike the number column is centred, every other
// column is left-aligned, and all are vertically centred.
INSTANTIATE_TEST_SUITE_P(Cells, FileListAlignmentTest,
                         ::testing::Values(AlignmentCase{0, 0, Qt::AlignHCenter | Qt::AlignVCenter},
                                           AlignmentCase{2, 0, Qt::AlignHCenter | Qt::AlignVCenter},
                                           AlignmentCase{0, 1, Qt::AlignLeft | Qt::AlignVCenter},
                                           AlignmentCase{1, 1, Qt::AlignLeft | Qt::AlignVCenter},
                                           AlignmentCase{1, 2, Qt::AlignLeft | Qt::AlignVCenter},
                                           AlignmentCase{0, 3, Qt::AlignLeft | Qt::AlignVCenter},
                                           AlignmentCase{2, 3, Qt::AlignLeft | Qt::AlignVCenter}));

TEST_F(FileListTest, theGridDrawsWithTheseAlignments)
{
    listFiles(1);
    // Checked through the model's alignment role, which the view reads when drawing.
    const QAbstractItemModel *cells = sg->model();
    // Vertical header section 0 is the number of file row 1.
    EXPECT_EQ(Qt::Alignment(cells->headerData(0, Qt::Vertical, Qt::TextAlignmentRole).toInt()),
              Qt::AlignHCenter | Qt::AlignVCenter);
    EXPECT_EQ(Qt::Alignment(cells->headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).toInt()),
              Qt::AlignLeft | Qt::AlignVCenter);
    // Model column 2 is the path column of the first file.
    EXPECT_EQ(Qt::Alignment(cells->data(cells->index(0, 2), Qt::TextAlignmentRole).toInt()),
              Qt::AlignLeft | Qt::AlignVCenter);
}

} // namespace
