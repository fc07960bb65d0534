/*
 * Tests the commands that fill and edit the file list: Ctrl+O and the folder entries, Delete and
 * Ctrl+Delete, Alt+arrow moves, tab keys, Enter and the menu keys. ListCommandsTest replaces the
 * file and folder dialogs with lambdas that record each request in asked, check that the window
 * owns the dialog, and return chosenFiles or chosenFolder. SetUp waits until the window is active,
 * and listFiles gives the grid focus, so that key clicks reach it. The parameterised suites with
 * MoveCase, TabCase and key pairs reuse this fixture.
 */
#include "ShownWindowTest.h"
#include "ufrmMain/TfrmMain.h"

#include "OwnSettings.h"
#include "controls/StringGrid.h"
#include "merge/base/FilePath.h"
#include "support/QtPrinters.h"
#include "support/RawNames.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The status text after a file of another kind ends an intake, shared by the drop and dialog
// tests.
const QString wrongKind = QStringLiteral("提示: 只能合并.txt或.rtf文件！");

// The window with its dialogs answered by the test, active so that its keys work.
class ListCommandsTest : public ShownWindowTest {
protected:
    void SetUp() override
    {
        ShownWindowTest::SetUp();
        // Keys go to the active window only.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // The dialogs answer what the test chose, and say that they were asked.
    TfrmMainSeams seams() override
    {
        TfrmMainSeams seams = ShownWindowTest::seams();
        // Recorded as "files", because the file dialog is asked without a caption.
        seams.chooseTextFiles = [this](QWidget *owner) {
            asked << QStringLiteral("files");
            EXPECT_EQ(owner, window.get());
            return chosenFiles;
        };
        // Recording the caption lets tests tell the plain folder entry from the one with
        // subfolders.
        seams.chooseFolderToAdd = [this](QWidget *owner, const QString &caption) {
            asked << caption;
            EXPECT_EQ(owner, window.get());
            return chosenFolder;
        };
        return seams;
    }

    QString folder(const QString &below = QString()) const
    {
        // A folder as the path column shows it, with a trailing slash; an empty argument gives the
        // temporary folder itself.
        return (below.isEmpty() ? dir.path() : dir.filePath(below)) + QLatin1Char('/');
    }

    // Lists files named 1.txt, 2.txt, ... and gives the list the focus.
    void listFiles(int count)
    {
        QList<QUrl> items;
        for (int i = 1; i <= count; ++i)
            items << QUrl::fromLocalFile(file(QString::number(i) + QStringLiteral(".txt")));
        window->WMDropFiles(items);
        // Focus on the grid so that keys sent later act on the list and not on another control.
        sg->setFocus();
        ASSERT_TRUE(sg->hasFocus());
    }

    void key(QWidget *target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(target, key, modifiers);
    }

    QString focused() const
    {
        // Empty when no widget has focus.
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    }

    // Each dialog request in order: "files" or a folder caption.
    QStringList asked;
    // The file dialog's answer; left empty, it acts as a cancel.
    QStringList chosenFiles;
    QString chosenFolder;
};

// The unchanged order of three listed files.
const QStringList numbers123{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};

TEST_F(ListCommandsTest, ctrlOListsTheChosenFilesInOrderAsADropWould)
{
    // Chosen as c, a, b but listed sorted as a, b, c; 128 bytes show as 0.13 KB and 1536 as 1.50
    // KB.
    chosenFiles = {file(QStringLiteral("c.txt")), file(QStringLiteral("a.txt"), 128),
                   file(QStringLiteral("b.rtf"), 1536)};
    // The .doc drop sets the wrong-kind message first, which a successful Ctrl+O must clear.
    window->WMDropFiles({QUrl::fromLocalFile(file(QStringLiteral("x.doc")))});
    ASSERT_EQ(lblMsg->text(), wrongKind);
    // Ctrl+O goes to the name edit, so the shortcut must work while focus is outside the list.
    key(window->findChild<QLineEdit *>(QStringLiteral("edtOutputName")), Qt::Key_O,
        Qt::ControlModifier);
    EXPECT_EQ(asked, QStringList{QStringLiteral("files")});
    EXPECT_EQ(column(0), numbers123);
    EXPECT_EQ(column(1), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.rtf"),
                                      QStringLiteral("c.txt")}));
    EXPECT_EQ(column(2), (QStringList{QStringLiteral("0.13 KB"), QStringLiteral("1.50 KB"),
                                      QStringLiteral("0.00 KB")}));
    EXPECT_EQ(column(3), QStringList(3, folder()));
    EXPECT_EQ(lblMsg->text(), QString());
}

TEST_F(ListCommandsTest, aChosenFileOfAnotherKindStopsTheIntakeThere)
{
    // After sorting, a.txt comes first and b.doc then ends the intake, so c.txt is never listed.
    chosenFiles = {file(QStringLiteral("c.txt")), file(QStringLiteral("b.doc")),
                   file(QStringLiteral("a.txt"))};
    window->findChild<QAction *>(QStringLiteral("miAddFiles"))->trigger();
    EXPECT_EQ(column(1), QStringList{QStringLiteral("a.txt")});
    EXPECT_EQ(lblMsg->text(), wrongKind);
}

TEST_F(ListCommandsTest, cancellingADialogChangesNothing)
{
    window->findChild<QAction *>(QStringLiteral("miAddFiles"))->trigger();
    // Ctrl+Shift+O opens the plain folder dialog; all three dialogs answer empty.
    key(sg, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    window->findChild<QAction *>(QStringLiteral("miAddFolderTree"))->trigger();
    EXPECT_EQ(asked, (QStringList{QStringLiteral("files"), QStringLiteral("添加文件夹"),
                                  QStringLiteral("添加文件夹（含子文件夹）")}));
    EXPECT_EQ(sg->RowCount(), 1);
    EXPECT_EQ(lblMsg->text(), QStringLiteral("提示:"));
}

TEST_F(ListCommandsTest, aFolderGivesItsTextFilesAndWithSubfoldersTheirsToo)
{
    file(QStringLiteral("b.rtf"));
    file(QStringLiteral("a.txt"));
    file(QStringLiteral("notes.doc"));
    // A file in a subfolder, which only the entry with subfolders picks up.
    file(QStringLiteral("v1/c.txt"));
    chosenFolder = dir.path();
    key(sg, Qt::Key_O, Qt::ControlModifier | Qt::ShiftModifier);
    // The plain folder lists its two text files sorted, skipping the .doc and the subfolder.
    EXPECT_EQ(column(1), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.rtf")}));
    window->findChild<QAction *>(QStringLiteral("miAddFolderTree"))->trigger();
    // The tree entry appends to the list: the folder's files again, then the subfolder's, numbered
    // 3 to 5.
    EXPECT_EQ(column(0), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                      QStringLiteral("4"), QStringLiteral("5")}));
    EXPECT_EQ(column(1), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.rtf"),
                                      QStringLiteral("a.txt"), QStringLiteral("b.rtf"),
                                      QStringLiteral("c.txt")}));
    // The subfolder's row shows its own folder in the path column.
    EXPECT_EQ(column(3).last(), folder(QStringLiteral("v1")));
    EXPECT_EQ(lblMsg->text(), QString());
}

TEST_F(ListCommandsTest, aFolderWithoutTextFilesSaysSo)
{
    file(QStringLiteral("notes.doc"));
    chosenFolder = dir.path();
    window->findChild<QAction *>(QStringLiteral("miAddFolder"))->trigger();
    EXPECT_EQ(sg->RowCount(), 1);
    EXPECT_EQ(lblMsg->text(), QStringLiteral("提示: 文件夹里没有.txt或.rtf文件！"));
}

TEST_F(ListCommandsTest, aNameThatIsNotUtf8FromAFolderKeepsItsBytes)
{
    // The name holds a byte that is not valid UTF-8; the path and name cells joined must give back
    // the same bytes.
    writeRawFile(dir.bytesOf("caf\xE9.txt"), "x");
    chosenFolder = dir.path();
    window->findChild<QAction *>(QStringLiteral("miAddFolder"))->trigger();
    ASSERT_EQ(sg->RowCount(), 2);
    EXPECT_EQ(pathBytes(QString(sg->Cells(3, 1) + sg->Cells(1, 1))), dir.bytesOf("caf\xE9.txt"));
    // A one-byte file shows as 0.00 KB.
    EXPECT_EQ(sg->Cells(2, 1), QStringLiteral("0.00 KB"));
}

TEST_F(ListCommandsTest, deleteRemovesTheCurrentRowOnlyFromTheList)
{
    listFiles(3);
    // Down moves the current row from 1 to 2.
    key(sg, Qt::Key_Down);
    ASSERT_EQ(sg->Row(), 2);
    key(sg, Qt::Key_Delete);
    EXPECT_EQ(column(0), (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
    auto *name = window->findChild<QLineEdit *>(QStringLiteral("edtOutputName"));
    // With focus in the name edit, Delete acts on its text and no row goes.
    name->setFocus();
    name->setCursorPosition(0);
    key(name, Qt::Key_Delete);
    EXPECT_EQ(name->text(), QStringLiteral("文件名"));
    EXPECT_EQ(sg->RowCount(), 3);
}

TEST_F(ListCommandsTest, ctrlDeleteClearsTheList)
{
    listFiles(3);
    // Ctrl+Delete empties the list down to its header row.
    key(sg, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(sg->RowCount(), 1);
    EXPECT_EQ(sg->Cells(1, 0), QStringLiteral("文件名"));
}

// A move case: the starting row, the Alt-arrow key, the expected numbers from top to bottom, and
// the row current afterwards.
struct MoveCase {
    const char *name;
    int current;
    Qt::Key key;
    QStringList numbers;
    int currentAfter;
};

void PrintTo(const MoveCase &c, std::ostream *os)
{
    *os << c.name;
}

class ListMoveTest : public ListCommandsTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(ListMoveTest, altArrowMovesTheCurrentRowWithItsNumber)
{
    listFiles(3);
    // Presses Down from row 1 to reach the starting row, e.g. two presses for row 3.
    for (int r = 1; r < GetParam().current; ++r)
        key(sg, Qt::Key_Down);
    key(sg, GetParam().key, Qt::AltModifier);
    EXPECT_EQ(column(0), GetParam().numbers);
    QStringList names;
    // Names follow numbers, since n.txt was listed as row n.
    for (const QString &number : GetParam().numbers)
        names << number + QStringLiteral(".txt");
    EXPECT_EQ(column(1), names);
    EXPECT_EQ(sg->Row(), GetParam().currentAfter);
}

// Up at the top and Down at the bottom change nothing; otherwise the current row swaps with its
// neighbour and stays current.
INSTANTIATE_TEST_SUITE_P(
    Keys, ListMoveTest,
    ::testing::Values(MoveCase{"upFromTheMiddle",
                               2,
                               Qt::Key_Up,
                               {QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("3")},
                               1},
                      MoveCase{"downFromTheTop",
                               1,
                               Qt::Key_Down,
                               {QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("3")},
                               2},
                      MoveCase{"upFromTheTopStays", 1, Qt::Key_Up, numbers123, 1},
                      MoveCase{"downFromTheBottomStays", 3, Qt::Key_Down, numbers123, 3}),
    [](const ::testing::TestParamInfo<MoveCase> &info) { return std::string(info.param.name); });

TEST_F(ListCommandsTest, menuEntriesShowTheirKeys)
{
    // Each list command's object name and the shortcut it must carry.
    const std::pair<const char *, QKeySequence> entries[] = {
        {"miDelete", QKeySequence(Qt::Key_Delete)},
        {"miClean", QKeySequence(Qt::CTRL | Qt::Key_Delete)},
        {"miAddFiles", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"miAddFolder", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)}};
    for (const auto &[name, keys] : entries) {
        const QAction *action = window->findChild<QAction *>(QLatin1String(name));
        ASSERT_NE(action, nullptr) << name;
        // Each action must be in the list's context menu and show its key there.
        EXPECT_TRUE(pm1->actions().contains(action)) << name;
        EXPECT_EQ(action->shortcut(), keys) << name;
        EXPECT_TRUE(action->isShortcutVisibleInContextMenu()) << name;
    }
    // Entries that open a dialog end with an ellipsis.
    EXPECT_EQ(window->findChild<QAction *>(QStringLiteral("miAddFiles"))->text(),
              QStringLiteral("添加文件…"));
    EXPECT_EQ(window->findChild<QAction *>(QStringLiteral("miAddFolder"))->text(),
              QStringLiteral("添加文件夹…"));
    EXPECT_EQ(window->findChild<QAction *>(QStringLiteral("miAddFolderTree"))->text(),
              QStringLiteral("添加文件夹（含子文件夹）…"));
}

// A tab key with its modifiers, and the object name that should have focus afterwards.
struct TabCase {
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char *focusAfter;
};

void PrintTo(const TabCase &c, std::ostream *os)
{
    *os << c.name;
}

class ListTabTest : public ListCommandsTest, public ::testing::WithParamInterface<TabCase> {};

TEST_P(ListTabTest, tabKeysLeaveTheList)
{
    listFiles(3);
    // Tab, with or without Ctrl, moves focus forward out of the grid and backtab moves it
    // backward; the current row stays 1 in each case.
    key(sg, GetParam().key, GetParam().modifiers);
    EXPECT_EQ(focused(), QLatin1String(GetParam().focusAfter));
    EXPECT_EQ(sg->Row(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ListTabTest,
    ::testing::Values(TabCase{"tab", Qt::Key_Tab, Qt::NoModifier, "chkAddFileName"},
                      TabCase{"shiftTab", Qt::Key_Backtab, Qt::ShiftModifier, "chkKeepOnTop"},
                      TabCase{"ctrlTab", Qt::Key_Tab, Qt::ControlModifier, "chkAddFileName"},
                      TabCase{"ctrlShiftTab", Qt::Key_Backtab,
                              Qt::ControlModifier | Qt::ShiftModifier, "chkKeepOnTop"}),
    [](const ::testing::TestParamInfo<TabCase> &info) { return std::string(info.param.name); });

TEST_F(ListCommandsTest, enterOpensTheCurrentRowsFileAndMergesNothing)
{
    listFiles(3);
    key(sg, Qt::Key_Down);
    // Return and keypad Enter each open the current file once, giving two opens of 2.txt.
    key(sg, Qt::Key_Return);
    key(sg, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(opened, QStringList(2, dir.filePath(QStringLiteral("2.txt"))));
    // The status line stays empty.
    EXPECT_EQ(lblMsg->text(), QString());
}

class ListMenuKeyTest
    : public ListCommandsTest,
      public ::testing::WithParamInterface<std::pair<Qt::Key, Qt::KeyboardModifiers>> {};

TEST_P(ListMenuKeyTest, opensTheMenuWhoseEntriesWorkByKeys)
{
    listFiles(3);
    key(sg, Qt::Key_Down);
    key(sg, GetParam().first, GetParam().second);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pm1->isVisible(); }));
    // The point just above the menu's top-left corner must lie inside the grid viewport, so the
    // menu opens over the list.
    EXPECT_TRUE(sg->viewport()->rect().contains(
        sg->viewport()->mapFromGlobal(pm1->geometry().topLeft() - QPoint(0, 1))));
    // Down selects the first entry, Delete, and Return triggers it, so the current row 2 goes.
    key(pm1, Qt::Key_Down);
    key(pm1, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pm1->isVisible(); }));
    EXPECT_EQ(column(0), (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
}

INSTANTIATE_TEST_SUITE_P(Keys, ListMenuKeyTest,
                         ::testing::Values(std::pair{Qt::Key_Menu, Qt::KeyboardModifiers()},
                                           std::pair{Qt::Key_F10,
                                                     Qt::KeyboardModifiers(Qt::ShiftModifier)}),
                         [](const auto &info) {
                             // Gives the two key cases readable names in test output.
                             return std::string(info.param.first == Qt::Key_Menu ? "menuKey"
                                                                                 : "shiftF10");
                         });

} // namespace
