// A later start of the real program hands its files to the open window,
// wired as the program wires it.

#include "ShownWindowTest.h"
#include "ufrmMain/TfrmMain.h"

#include "OwnSettings.h"
#include "SingleInstance/SingleInstance.h"
#include "controls/StringGrid.h"
#include "support/QtPrinters.h"
#include "support/SecondStart.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QScopeGuard>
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

    // Adding files opens a real modal dialog, which the test answers.
    TfrmMainSeams seams() override
    {
        TfrmMainSeams seams = ShownWindowTest::seams();
        seams.chooseTextFiles = [](QWidget *owner) {
            QDialog dialog(owner);
            dialog.setObjectName(QStringLiteral("addFilesDialog"));
            dialog.exec();
            return QStringList();
        };
        return seams;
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

// The window waits for its dialog: a later start brings the dialog forward,
// not the window it belongs to, which would hide it while taking no clicks.
TEST_F(HandedFilesTest, aLaterStartWhileADialogIsOpenBringsTheDialogForward)
{
    file(QStringLiteral("a.txt"), 0);
    // Names only: the dialog is gone when the test looks.
    QString dialog;
    QString activeAfter;
    QMetaObject::invokeMethod(
        window.get(),
        [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            dialog = modal->objectName();
            // Whatever is found, the dialog closes, so that the test goes on.
            const auto closeDialog = qScopeGuard([modal] { modal->close(); });
            ASSERT_TRUE(QTest::qWaitForWindowActive(modal));
            ASSERT_EQ(
                runSecondStart({"a.txt"}, dir.path(), dir.filePath(QStringLiteral("instance"))), 0);
            ASSERT_TRUE(QTest::qWaitFor([this] { return sg->RowCount() == 2; }));
            QCoreApplication::processEvents();
            if (QWidget *active = QApplication::activeWindow())
                activeAfter = active->objectName();
        },
        Qt::QueuedConnection);
    QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);

    EXPECT_EQ(dialog, QStringLiteral("addFilesDialog"));
    EXPECT_EQ(activeAfter, dialog);
    EXPECT_EQ(column(1), QStringList{QStringLiteral("a.txt")});
}

} // namespace
