/*
 * Walks the main window's accessibility tree as a screen reader sees it and checks what it finds.
 * collect gathers each shown, operable node into a Control record, and the tests check the
 * records: every name is non-empty and used once and matches the expected label, drop-downs report
 * their choice as their value and open their list, Tab visits exactly the designed stops, and the
 * grid's current cell is focused only while the grid holds the focus. Each test gets a fresh
 * window, shown and active before it starts.
 */
#include "ufrmMain/TfrmMain.h"

#include "OwnSettings.h"
#include "controls/StringGrid.h"
#include "support/QtPrinters.h"

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QApplication>
#include <QComboBox>
#include <QMap>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// What a screen reader can act on: every control a user operates.
bool isOperable(QAccessible::Role role)
{
    // Menu items count as operable, but collect still descends into them; every other role listed
    // here ends the walk at that node.
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::EditableText:
    case QAccessible::ComboBox:
    case QAccessible::Table:
    case QAccessible::MenuItem:
        return true;
    default:
        return false;
    }
}

// One operable node: objectName keys the maps and labels failure messages, while name and value
// are the node's accessible Name and Value texts.
struct Control {
    QString objectName;
    QString name;
    QString value;
};

// The operable controls below node that are shown, in the tree's order.
void collect(QAccessibleInterface *node, QList<Control> &controls)
{
    // An invisible node is skipped along with its whole subtree. The null check also covers any
    // child(i) that comes back empty.
    if (!node || node->state().invisible)
        return;
    if (isOperable(node->role())) {
        // A node with no QObject behind it is recorded with an empty objectName.
        controls.append({node->object() ? node->object()->objectName() : QString(),
                         node->text(QAccessible::Name), node->text(QAccessible::Value)});
        // A table's cells and a drop-down's list are its own parts.
        if (node->role() != QAccessible::MenuItem)
            return;
    }
    // Only non-operable containers and menu items reach this loop, so their children are searched
    // depth-first in the tree's own order.
    for (int i = 0; i < node->childCount(); ++i)
        collect(node->child(i), controls);
}

// settings is declared before window, so it is built first; window is constructed from
// settings.store().
class Accessibility : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.show();
        window.activateWindow();
        // Focus checks and key clicks rely on an active window; the ASSERT stops the test here if
        // the window never becomes active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    OwnSettings settings;
    TfrmMain window{settings.store()};
};

TEST_F(Accessibility, everyOperableControlHasANameOfItsOwn)
{
    QList<Control> controls;
    collect(QAccessible::queryAccessibleInterface(&window), controls);
    QMap<QString, QString> nameOf;
    QMap<QString, int> uses;
    for (const Control &control : controls) {
        // A blank name fails the check and reports the control's objectName so it can be found.
        EXPECT_FALSE(control.name.trimmed().isEmpty()) << control.objectName.toStdString();
        // Counts how often each accessible name appears; the loop below reports any name used more
        // than once, such as two controls both called "OK".
        ++uses[control.name];
        // If two controls share an objectName, the later one's name overwrites the earlier one.
        nameOf[control.objectName] = control.name;
    }
    for (auto use = uses.cbegin(); use != uses.cend(); ++use)
        EXPECT_EQ(use.value(), 1) << use.key().toStdString();

    const std::pair<const char *, const char16_t *> expected[] = {
        {"chkKeepOnTop", u"前端显示"},
        {"sg", u"文件列表"},
        {"chkAddFileName", u"在文件内容前加注文件名"},
        {"chkAddBlankLine", u"在每个文件内容后加空行"},
        {"chkDeleteRepeat", u"清除重复内容/清除重复行"},
        {"chkEncode", u"编码："},
        {"edtOutputFolder", u"保存目录:"},
        {"btnBrowse", u"选择保存目录"},
        {"edtOutputName", u"新文件名:"},
        {"cbbFileType", u"文件类型"},
        {"btnMerge", u"最后一步：合并"}};
    // value() gives an empty string for an objectName that was never collected, so a hidden or
    // missing control fails its comparison and the message names it.
    for (const auto &[objectName, name] : expected)
        EXPECT_EQ(nameOf.value(QLatin1String(objectName)), QString::fromUtf16(name)) << objectName;
}

TEST_F(Accessibility, dropDownsTellTheirChoiceAsTheirValueAndOpenTheirList)
{
    QList<Control> controls;
    collect(QAccessible::queryAccessibleInterface(&window), controls);
    QMap<QString, QString> valueOf;
    for (const Control &control : controls)
        valueOf[control.objectName] = control.value;
    // These are the choices the window starts with under fresh settings.
    EXPECT_EQ(valueOf.value(QStringLiteral("chkEncode")), QStringLiteral("ANSI"));
    EXPECT_EQ(valueOf.value(QStringLiteral("cbbFileType")), QStringLiteral(".txt"));

    // Over the bus a closed drop-down's choice travels as its text.
    auto *encoding = window.findChild<QComboBox *>(QStringLiteral("chkEncode"));
    encoding->setFocus();
    // The choice is changed with Down keys, as a user would, so the accessible text follows real
    // key events rather than a direct setter.
    while (encoding->currentText() != QStringLiteral("UTF-8"))
        QTest::keyClick(encoding, Qt::Key_Down);
    QAccessibleInterface *encodingNode = QAccessible::queryAccessibleInterface(encoding);
    QAccessibleTextInterface *text = encodingNode->textInterface();
    ASSERT_NE(text, nullptr);
    // Reads the whole text, from offset 0 up to characterCount, which must equal the closed box's
    // current choice.
    EXPECT_EQ(text->text(0, text->characterCount()), QStringLiteral("UTF-8"));
    EXPECT_EQ(encodingNode->text(QAccessible::Value), QStringLiteral("UTF-8"));
    EXPECT_EQ(encodingNode->text(QAccessible::Name), QStringLiteral("编码："));

    auto *box = window.findChild<QWidget *>(QStringLiteral("cbbFileType"));
    QAccessibleInterface *dropDown = QAccessible::queryAccessibleInterface(box);
    ASSERT_NE(dropDown, nullptr);
    ASSERT_NE(dropDown->actionInterface(), nullptr);
    // The drop-down's one child is its list; the show-menu action opens it, and the wait lasts
    // until the node reports itself expanded.
    ASSERT_EQ(dropDown->childCount(), 1);
    dropDown->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    QAccessibleInterface *list = dropDown->child(0);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dropDown->state().expanded; }));
    // Closes the opened popup so it does not stay open after this test.
    QApplication::activePopupWidget()->close();
}

// Focus starts on the first control, and Tab goes round the designed order
// and nothing else: every stop shown and named.
TEST_F(Accessibility, tabGoesRoundExactlyTheDesignedOrderFromTheFirstControl)
{
    auto *sg = window.findChild<StringGrid *>(QStringLiteral("sg"));
    // Two rows give the grid cells to move through, so it counts as a real Tab stop.
    sg->appendRows({{QStringLiteral("1"), QStringLiteral("a.txt")},
                    {QStringLiteral("2"), QStringLiteral("b.txt")}});
    QWidget *first = window.findChild<QWidget *>(QStringLiteral("chkKeepOnTop"));
    ASSERT_EQ(QApplication::focusWidget(), first)
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                        : std::string("none"));
    QStringList reached;
    // Stops when the focus comes back to the first control after at least one stop. The cap of 30
    // key presses ends a cycle that never returns there. With the twelve designed stops, the loop
    // runs twelve times and the thirteenth check finds the first control again.
    for (int i = 0; i < 30 && (reached.isEmpty() || QApplication::focusWidget() != first); ++i) {
        QWidget *stop = QApplication::focusWidget();
        reached << stop->objectName();
        EXPECT_TRUE(stop->isVisible()) << stop->objectName().toStdString();
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(stop);
        EXPECT_FALSE(node->text(QAccessible::Name).trimmed().isEmpty())
            << stop->objectName().toStdString();
        QTest::keyClick(stop, Qt::Key_Tab);
    }
    const QStringList designed = {
        QStringLiteral("chkKeepOnTop"),    QStringLiteral("sg"),
        QStringLiteral("chkAddFileName"),  QStringLiteral("chkAddBlankLine"),
        QStringLiteral("chkDeleteRepeat"), QStringLiteral("chkEncode"),
        QStringLiteral("chkAutoDetect"),   QStringLiteral("edtOutputFolder"),
        QStringLiteral("btnBrowse"),       QStringLiteral("edtOutputName"),
        QStringLiteral("cbbFileType"),     QStringLiteral("btnMerge")};
    // The join in the message shows the whole order that was actually reached.
    EXPECT_EQ(reached, designed) << reached.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(QApplication::focusWidget(), first);
}

// A screen reader takes the list's current cell for the focused control:
// there is one only while the list has the focus, and the selected row stays.
TEST_F(Accessibility, theListsCurrentCellIsFocusedOnlyWhileTheListHasTheFocus)
{
    auto *sg = window.findChild<StringGrid *>(QStringLiteral("sg"));
    sg->appendRows({{QStringLiteral("1"), QStringLiteral("a.txt")},
                    {QStringLiteral("2"), QStringLiteral("b.txt")}});
    QAccessibleTableInterface *table = QAccessible::queryAccessibleInterface(sg)->tableInterface();
    ASSERT_NE(table, nullptr);
    // Counts the cells across every row and column whose accessible state says they are focused.
    const auto focusedCells = [table] {
        int focused = 0;
        for (int row = 0; row < table->rowCount(); ++row)
            for (int column = 0; column < table->columnCount(); ++column)
                focused += table->cellAt(row, column)->state().focused ? 1 : 0;
        return focused;
    };
    // The grid does not hold the focus yet, so no cell may report focus.
    EXPECT_EQ(focusedCells(), 0);
    QTest::keyClick(window.findChild<QWidget *>(QStringLiteral("chkKeepOnTop")), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), sg);
    // Down moves to sg->Row() 2, which this test matches to row 1 of the accessible table.
    QTest::keyClick(sg, Qt::Key_Down);
    EXPECT_EQ(focusedCells(), 1);
    EXPECT_EQ(sg->Row(), 2);
    // Tab takes the focus away, which clears the cell's focus, while the current row and its
    // selection stay.
    QTest::keyClick(sg, Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), sg);
    EXPECT_EQ(focusedCells(), 0);
    EXPECT_EQ(sg->Row(), 2);
    EXPECT_TRUE(table->isRowSelected(1));
    // Shift+Tab goes back to the grid, and the same cell, row 1 column 0, is focused again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), sg);
    EXPECT_EQ(focusedCells(), 1);
    EXPECT_TRUE(table->cellAt(1, 0)->state().focused);
}

} // namespace
