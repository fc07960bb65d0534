// A later start of the real program hands its files to the open window,
// wired as the program wires it.

#include "ShownWindowTest.h"
#include "ufrmMain/TfrmMain.h"

#include "OwnSettings.h"
#include "SingleInstance/SingleInstance.h"
#include "controls/StringGrid.h"
#include "support/QtPrinters.h"
#include "support/SecondStart.h"

#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class HandedFilesTest : public ShownWindowTest {
protected:
    // Wired as the program wires it, before the window shows.
    void beforeShow() override
    {
        QObject::connect(&instance, &SingleInstance::filesHandedOver, window.get(),
                         &TfrmMain::takeHandedFiles, Qt::QueuedConnection);
        ASSERT_TRUE(instance.listen());
    }

    SingleInstance instance{dir.filePath(QStringLiteral("instance"))};
};

TEST_F(HandedFilesTest, filesOfALaterStartAreListedAsADropWouldList)
{
    file(QStringLiteral("第2章.txt"), 1536);
    file(QStringLiteral("第1章.RTF"), 0);
    ASSERT_EQ(runSecondStart({"第2章.txt", "./第1章.RTF", "notes.doc", "第3章.txt"}, dir.path(),
                             dir.filePath(QStringLiteral("instance"))),
              0);
    // The hand-over arrives queued: waited for, and a miss fails the test.
    ASSERT_TRUE(QTest::qWaitFor([this] { return sg->RowCount() == 3; })) << sg->RowCount();
    EXPECT_EQ(column(1), (QStringList{QStringLiteral("第2章.txt"), QStringLiteral("第1章.RTF")}));
    EXPECT_EQ(column(2), (QStringList{QStringLiteral("1.50 KB"), QStringLiteral("0.00 KB")}));
    EXPECT_EQ(column(3), QStringList(2, dir.path() + QLatin1Char('/')));
    // The drop's rule: the first file of another kind ends the intake.
    EXPECT_EQ(lblMsg->text(), QStringLiteral("提示: 只能合并.txt或.rtf文件！"));
}

TEST_F(HandedFilesTest, aMinimizedWindowComesBackAndKeepsItsList)
{
    file(QStringLiteral("a.txt"), 0);
    window->WMDropFiles({QUrl::fromLocalFile(dir.filePath(QStringLiteral("a.txt")))});
    window->showMinimized();
    ASSERT_TRUE(window->isMinimized());
    lblMsg->setText(QStringLiteral("提示:"));

    ASSERT_EQ(runSecondStart({}, dir.path(), dir.filePath(QStringLiteral("instance"))), 0);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window->isMinimized(); }));
    EXPECT_EQ(column(1), QStringList{QStringLiteral("a.txt")});
    // Nothing handed over is no drop: the status line stays.
    EXPECT_EQ(lblMsg->text(), QStringLiteral("提示:"));
}

} // namespace
