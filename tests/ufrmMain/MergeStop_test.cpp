// A run as the window shows it and stops it: the button, whose caption says
// so during a run, Esc, and closing the window stop it, the old output
// stays, nothing is left in the folder and the status line says the merge
// was stopped; the status line names a long phase, the bar moves by bytes.
#include "words/WindowWords.h"

#include "MergeButtonTest.h"
#include "support/QtPrinters.h"

#include <QProgressBar>

namespace {

TEST_F(MergeButton, buttonEscapeAndClosingStopTheRunAndKeepTheOldOutput)
{
    writeFile(QStringLiteral("a.txt"), "a\r\n");
    writeFile(QStringLiteral("b.txt"), "b\r\n");
    list({QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    QPushButton *button = control<QPushButton>("btnMerge");
    const std::pair<const char *, std::function<void()>> ways[] = {
        {"button", [&] { pressMerge(); }},
        {"Esc", [&] { QTest::keyClick(control("edtOutputName"), Qt::Key_Escape); }},
        {"closing", [&] { window->close(); }},
    };
    for (const auto &[label, stop] : ways) {
        SCOPED_TRACE(label);
        writeFile(QStringLiteral("all.txt"), "old\r\n");
        const QStringList before = folderEntries();
        QString captionDuring;
        bool progressShown = false;
        duringTheRun([&] {
            captionDuring = button->text();
            progressShown = control("prgMerge")->isVisible();
            stop();
        });
        pressMerge();

        EXPECT_EQ(captionDuring, QStringLiteral("停止合并"));
        EXPECT_TRUE(progressShown);
        EXPECT_EQ(button->text(), QStringLiteral("最后一步：合并"));
        EXPECT_EQ(status(), QStringLiteral("提示: 合并已停止，原有文件未改动。"));
        EXPECT_EQ(readAll(folder + QStringLiteral("all.txt")), QByteArray("old\r\n"));
        EXPECT_EQ(folderEntries(), before);
        EXPECT_FALSE(control("prgMerge")->isVisible());
        EXPECT_TRUE(errors.isEmpty());
    }
    // A press after a stopped run merges again.
    window->show();
    pressMerge();
    EXPECT_EQ(readAll(folder + QStringLiteral("all.txt")), QByteArray("a\r\nb\r\n"));
}

TEST_F(MergeButton, enterAndTheSecondHalfOfADoubleClickDoNotStopTheRun)
{
    writeFile(QStringLiteral("a.txt"), "a\r\n");
    writeFile(QStringLiteral("b.txt"), "b\r\n");
    list({QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    duringTheRun([&] {
        QTest::keyClick(control("edtOutputName"), Qt::Key_Return);
        QTest::mouseDClick(control("btnMerge"), Qt::LeftButton);
        QTest::mouseRelease(control("btnMerge"), Qt::LeftButton);
    });
    pressMerge();

    EXPECT_TRUE(status().startsWith(QStringLiteral("提示: 合并成功（"))) << status().toStdString();
    EXPECT_EQ(readAll(folder + QStringLiteral("all.txt")), QByteArray("a\r\nb\r\n"));
}

TEST_F(MergeButton, failedRunLeavesTheStatusAsItWas)
{
    writeFile(QStringLiteral("a.txt"), "a\r\n");
    writeFile(QStringLiteral("b.txt"), "b\r\n");
    list({QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    control<QCheckBox>("chkDeleteRepeat")->setChecked(true);
    control<QLineEdit>("edtOutputFolder")->setText(folder + QStringLiteral("missing/"));
    pressMerge();

    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(status(), QStringLiteral("提示:"));
    EXPECT_EQ(control<QPushButton>("btnMerge")->text(), QStringLiteral("最后一步：合并"));
}

} // namespace

TEST(MergeTexts, phasesOfALongRunHaveTheirStatusTexts)
{
    EXPECT_EQ(mergePhaseText(RunPhase::RemovingDuplicates), u"提示: 正在清除重复行…");
    EXPECT_EQ(mergePhaseText(RunPhase::SpillingRuns), u"提示: 正在清除重复行…");
    EXPECT_EQ(mergePhaseText(RunPhase::MergingRuns), u"提示: 正在清除重复行…");
    EXPECT_EQ(mergePhaseText(RunPhase::Writing), u"提示: 正在写入新文件…");
}

namespace {

TEST_F(MergeButton, statusSaysWhenDuplicatesAreBeingRemoved)
{
    writeFile(QStringLiteral("a.txt"), "b\r\na\r\n");
    writeFile(QStringLiteral("b.txt"), "a\r\n");
    list({QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    control<QCheckBox>("chkDeleteRepeat")->setChecked(true);
    // The status line each time the run lets the window work.
    QStringList seen;
    std::function<void()> watch = [&] {
        if (control<QPushButton>("btnMerge")->text() != QStringLiteral("停止合并"))
            return;
        seen.append(status());
        duringTheRun(watch);
    };
    duringTheRun(watch);
    pressMerge();
    QCoreApplication::processEvents();

    EXPECT_TRUE(seen.contains(QStringLiteral("提示: 正在清除重复行…")))
        << seen.join(u'|').toStdString();
    EXPECT_EQ(readAll(folder + QStringLiteral("all.txt")), QByteArray("a\r\nb\r\n"));
    EXPECT_TRUE(status().startsWith(QStringLiteral("提示: 合并成功（")));
}

} // namespace

namespace {

TEST_F(MergeButton, progressBarMovesByBytesNotOnlyByFiles)
{
    writeFile(QStringLiteral("a.txt"), "a");
    writeFile(QStringLiteral("b.txt"), QByteArray(1000, 'b'));
    list({QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    auto *bar = control<QProgressBar>("prgMerge");
    // The bar each time the run lets the window work: before each file.
    QList<double> seen;
    std::function<void()> watch = [&] {
        if (control<QPushButton>("btnMerge")->text() != QStringLiteral("停止合并"))
            return;
        seen.append(double(bar->value() - bar->minimum()) / (bar->maximum() - bar->minimum()));
        duringTheRun(watch);
    };
    duringTheRun(watch);
    pressMerge();
    QCoreApplication::processEvents();

    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0], 0.0);
    // One of 1,001 bytes and one of two files merged: far less than half.
    EXPECT_GT(seen[1], 0.0);
    EXPECT_LT(seen[1], 0.01);
}

} // namespace
