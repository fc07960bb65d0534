/*
 * Tests the list menu's two sort-by-name entries on the window that ShownWindowTest shows with its
 * own settings and folder. SetUp runs the base SetUp first and then finds both actions by object
 * name. listFiles creates empty files and hands them to the window as one drop, so the numbers in
 * the list follow the given order. The tests check where the entries sit in the menu and what they
 * say. They sort mixed chapter names through a real popup click, reverse them by triggering the
 * action, and sort an empty list.
 */
#include "ShownWindowTest.h"
#include "ufrmMain/TfrmMain.h"

#include "OwnSettings.h"
#include "controls/StringGrid.h"
#include "support/QtPrinters.h"

#include <QAction>
#include <QFile>
#include <QLocale>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <algorithm>

#include <gtest/gtest.h>

#include <memory>

namespace {

class SortByNameTest : public ShownWindowTest {
protected:
    void SetUp() override
    {
        ShownWindowTest::SetUp();
        // Each action must be found here, or every test in the suite stops before it starts.
        miSortByName = window->findChild<QAction *>(QStringLiteral("miSortByName"));
        miSortByNameDesc = window->findChild<QAction *>(QStringLiteral("miSortByNameDesc"));
        ASSERT_NE(miSortByName, nullptr);
        ASSERT_NE(miSortByNameDesc, nullptr);
    }

    // Lists the names as one drop, in this order.
    void listFiles(const QStringList &names)
    {
        QList<QUrl> items;
        for (const QString &name : names) {
            // The files must exist on disk for the drop to list them, so each one is opened for
            // writing and left empty.
            QFile out(dir.filePath(name));
            EXPECT_TRUE(out.open(QIODevice::WriteOnly));
            items << QUrl::fromLocalFile(out.fileName());
        }
        // All names arrive in one call, so their list numbers run 1 to 5 in the given order.
        window->WMDropFiles(items);
    }

    QAction *miSortByName = nullptr;
    QAction *miSortByNameDesc = nullptr;
};

TEST_F(SortByNameTest, menuEntriesFollowDeleteAndClear)
{
    QStringList entries;
    for (const QAction *action : pm1->actions())
        entries << action->objectName();
    const qsizetype clean = entries.indexOf(QStringLiteral("miClean"));
    // At least 1, so there is a slot before miClean for miDelete.
    ASSERT_GE(clean, 1);
    EXPECT_EQ(entries.indexOf(QStringLiteral("miDelete")), clean - 1);
    EXPECT_EQ(entries.indexOf(QStringLiteral("miSortByName")), clean + 1);
    EXPECT_EQ(entries.indexOf(QStringLiteral("miSortByNameDesc")), clean + 2);
    EXPECT_EQ(miSortByName->text(), QStringLiteral("按文件名排序"));
    EXPECT_EQ(miSortByNameDesc->text(), QStringLiteral("按文件名倒序"));
}

TEST_F(SortByNameTest, chaptersTakeTheirOrderAndKeepTheirNumbersAsADragDoes)
{
    listFiles({QStringLiteral("第10章.txt"), QStringLiteral("番外.txt"),
               QStringLiteral("第2章.txt"), QStringLiteral("序章.txt"),
               QStringLiteral("第一章.txt")});
    // The current row is the file 第2章, wherever it goes.
    QTest::mouseClick(sg->viewport(), Qt::LeftButton, Qt::NoModifier, sg->cellRect(1, 3).center());
    // Row 0 is the header, so row 3 holds the third file dropped, 第2章.
    ASSERT_EQ(sg->Row(), 3);

    // Through the menu as a user opens it.
    pm1->popup(sg->mapToGlobal(QPoint(20, 20)));
    // The popup opens asynchronously, so the click waits until the menu is visible.
    ASSERT_TRUE(QTest::qWaitFor([this] { return pm1->isVisible(); }));
    QTest::mouseClick(pm1, Qt::LeftButton, Qt::NoModifier,
                      pm1->actionGeometry(miSortByName).center());
    // The menu closes once the clicked entry has been triggered, so its closing shows the sort has
    // run.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !pm1->isVisible(); }));

    // 番外 after the chapters, whatever the user's language.
    EXPECT_EQ(column(1), (QStringList{QStringLiteral("序章.txt"), QStringLiteral("第一章.txt"),
                                      QStringLiteral("第2章.txt"), QStringLiteral("第10章.txt"),
                                      QStringLiteral("番外.txt")}));
    const QStringList numbers = column(0);
    // Numbers move with their files: 序章 was dropped fourth and keeps 4, and 第10章 keeps 1.
    EXPECT_EQ(numbers[column(1).indexOf(QStringLiteral("序章.txt"))], QStringLiteral("4"));
    EXPECT_EQ(numbers[column(1).indexOf(QStringLiteral("第10章.txt"))], QStringLiteral("1"));
    // The current row follows its file to its new place rather than staying at row 3.
    EXPECT_EQ(sg->Cells(1, sg->Row()), QStringLiteral("第2章.txt"));
    EXPECT_EQ(sg->Cells(0, sg->Row()), QStringLiteral("3"));
    const QStringList ascending = column(1);

    // Triggered directly, since the menu path was already covered above.
    miSortByNameDesc->trigger();
    QStringList reversed = ascending;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(column(1), reversed);
    EXPECT_EQ(sg->Cells(1, sg->Row()), QStringLiteral("第2章.txt"));
    // Column 3 holds each file's folder with a trailing slash, and sorting leaves it the same for
    // all five rows.
    EXPECT_EQ(column(3), QStringList(5, dir.path() + QLatin1Char('/')));
}

TEST_F(SortByNameTest, anEmptyListStaysEmpty)
{
    miSortByName->trigger();
    miSortByNameDesc->trigger();
    // Only the header row remains, and its caption is untouched by either sort.
    EXPECT_EQ(sg->RowCount(), 1);
    EXPECT_EQ(sg->Cells(1, 0), QStringLiteral("文件名"));
}

} // namespace
