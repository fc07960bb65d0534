/*
 * Drives the main window's merge button through the MergeButton fixture: the input checks and the
 * control each one focuses, a successful merge with its timed status, a failing one that goes to
 * the error box, runs that survive edits to the list or are repeated, and a desktop drop merged
 * with options and UTF-8 output. The last two tests call the status-text functions directly,
 * without a window.
 */
#include "ufrmMain/TfrmMain.h"

#include "MergeButtonTest.h"

#include "OwnSettings.h"
#include "controls/StringGrid.h"
#include "support/QtPrinters.h"
#include "words/MergeWords.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST_F(MergeButton, blankFolderIsReportedAndFocused)
{
    // With both folder and name blank only the folder is reported, so the folder check comes
    // first; a folder of spaces counts as blank.
    control<QLineEdit>("edtOutputFolder")->setText(QStringLiteral("   "));
    control<QLineEdit>("edtOutputName")->setText(QString());
    pressMerge();

    EXPECT_EQ(status(), QStringLiteral("提示: 请选择保存目录！"));
    EXPECT_EQ(window->focusWidget(), control("edtOutputFolder"));
}

TEST_F(MergeButton, blankNameIsReportedAndFocused)
{
    // A tab and a space count as a blank name as well.
    control<QLineEdit>("edtOutputName")->setText(QStringLiteral("\t "));
    pressMerge();

    EXPECT_EQ(status(), QStringLiteral("提示: 请输入新文件名 ！"));
    EXPECT_EQ(window->focusWidget(), control("edtOutputName"));
}

TEST_F(MergeButton, oneListedFileIsTooFew)
{
    writeFile(QStringLiteral("a.txt"), "a\r\n");
    list({QStringLiteral("a.txt")});
    control<QCheckBox>("chkKeepOnTop")->setFocus();
    pressMerge();

    EXPECT_EQ(status(), QStringLiteral("提示: 只有两个以上的文件才能合并呀！"));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("all.txt")));
}

TEST_F(MergeButton, mergesTheListedFilesAndReportsTheTime)
{
    writeFile(QStringLiteral("a.txt"), "a\r\nb\r\n");
    // b.txt has no final line break; the merged output still ends its line with CRLF.
    writeFile(QStringLiteral("b.txt"), "c");
    list({QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    pressMerge();

    EXPECT_EQ(readAll(folder + QStringLiteral("all.txt")), QByteArray("a\r\nb\r\nc\r\n"));
    // Here the time is matched only as two-digit fields; successTextCarriesTheTimeOfDay bounds
    // each field.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^提示: 合并成功（\\d\\d:\\d\\d:\\d\\d）！$"))
                    .match(status())
                    .hasMatch())
        << qPrintable(status());
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_FALSE(control("prgMerge")->isVisible());
}

TEST_F(MergeButton, failureGoesToTheErrorBoxAndLeavesTheStatus)
{
    writeFile(QStringLiteral("a.txt"), "a\r\n");
    writeFile(QStringLiteral("b.txt"), "b\r\n");
    list({QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    // The output folder does not exist, so creating the output file fails.
    control<QLineEdit>("edtOutputFolder")->setText(folder + QStringLiteral("missing/"));
    pressMerge();

    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().startsWith(QStringLiteral("ClassName: EFCreateError\rMessage: ")))
        << qPrintable(errors.first());
    // The status keeps only its bare prefix, without the success text.
    EXPECT_EQ(status(), QStringLiteral("提示:"));
    EXPECT_FALSE(control("prgMerge")->isVisible());
}

TEST_F(MergeButton, rowsRemovedWhileRunningAreStillMerged)
{
    writeFile(QStringLiteral("a.txt"), "a\r\n");
    writeFile(QStringLiteral("b.txt"), "b\r\n");
    writeFile(QStringLiteral("c.txt"), "c\r\n");
    list({QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")});
    // Runs once the merge lets the window work; the output still holds all three files, so the run
    // has taken its rows before that point.
    duringTheRun([&] { control<StringGrid>("sg")->setRowCount(1); });
    pressMerge();

    EXPECT_EQ(readAll(folder + QStringLiteral("all.txt")), QByteArray("a\r\nb\r\nc\r\n"));
    EXPECT_TRUE(status().startsWith(QStringLiteral("提示: 合并成功（")));
}

TEST_F(MergeButton, secondRunHoldsOnlyItsOwnLines)
{
    writeFile(QStringLiteral("a.txt"), "a\r\n");
    writeFile(QStringLiteral("b.txt"), "b\r\n");
    list({QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    // The second press rewrites all.txt rather than appending to the first run's lines.
    pressMerge();
    pressMerge();

    EXPECT_EQ(readAll(folder + QStringLiteral("all.txt")), QByteArray("a\r\nb\r\n"));
}

TEST_F(MergeButton, droppedFilesMergeWithTheChosenOptionsAndEncoding)
{
    // A UTF-8 file with a byte order mark, an upper-case .TXT extension, and an .rtf file that is
    // merged as plain text.
    const QList<QUrl> dropped = {
        QUrl::fromLocalFile(writeFile(QStringLiteral("x.txt"), "\xEF\xBB\xBF甲\r\n乙\r\n")),
        QUrl::fromLocalFile(writeFile(QStringLiteral("y.TXT"), "c")),
        QUrl::fromLocalFile(writeFile(QStringLiteral("z.rtf"), "{\\rtf1 hi}\n"))};
    QMimeData mime;
    mime.setUrls(dropped);
    QDragEnterEvent enter(QPoint(300, 120), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(300, 120), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &drop);
    // The window takes the files in once the drop has finished.
    ASSERT_TRUE(QTest::qWaitFor([&] { return control<StringGrid>("sg")->RowCount() == 4; }));

    click(control<QCheckBox>("chkAddFileName"));
    click(control<QCheckBox>("chkAddBlankLine"));
    QComboBox *encoding = control<QComboBox>("chkEncode");
    encoding->setFocus();
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(encoding, Qt::Key_Down);
    ASSERT_EQ(encoding->currentText(), QStringLiteral("UTF-8"));
    control<QLineEdit>("edtOutputName")->setText(QStringLiteral("全部"));
    pressMerge();

    // Each file is preceded by its name without extension and followed by a line of five spaces;
    // the output starts with one UTF-8 byte order mark while x.txt's own mark is dropped, and y's
    // bare "c" gains CRLF.
    EXPECT_EQ(
        readAll(folder + QStringLiteral("全部.txt")),
        QByteArray("\xEF\xBB\xBFx\r\n甲\r\n乙\r\n     \r\ny\r\nc\r\n     \r\nz\r\n{\\rtf1 hi}\r\n"
                   "     \r\n"));
    EXPECT_TRUE(errors.isEmpty());
}

} // namespace

TEST(MergeTexts, eachFailedCheckHasItsStatusText)
{
    EXPECT_EQ(mergeCheckText(MergeCheckFailure::NoOutputFolder), u"提示: 请选择保存目录！");
    EXPECT_EQ(mergeCheckText(MergeCheckFailure::NoOutputName), u"提示: 请输入新文件名 ！");
    EXPECT_EQ(mergeCheckText(MergeCheckFailure::TooFewFiles),
              u"提示: 只有两个以上的文件才能合并呀！");
    // A check that passed has no status text.
    EXPECT_EQ(mergeCheckText(MergeCheckFailure::None), QString());
}

TEST(MergeTexts, successTextCarriesTheTimeOfDay)
{
    const QRegularExpression pattern(
        QStringLiteral("^提示: 合并成功（([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]）！$"));
    EXPECT_TRUE(pattern.match(mergeSucceededText()).hasMatch())
        << mergeSucceededText().toStdString();
}
