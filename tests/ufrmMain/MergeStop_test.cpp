// A run as the window shows it and stops it: the button, whose caption says
// so during a run, Esc, and closing the window stop it, the old output
// stays, nothing is left in the folder and the status line says the merge
// was stopped; the status line names a long phase, the bar moves by bytes.
#include "words/WindowWords.h"

#include "MergeButtonTest.h"
#include "support/QtPrinters.h"

#include <QAccessible>
#include <QImage>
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

namespace {

// The status line and the button each time the run lets the window work.
struct RunSight {
    QString status;
    bool stopPicture = false;
    double bar = 0;
};

TEST_F(MergeButton, aRunSaysSoFromItsStartAndItsBarNeverGoesBack)
{
    writeFile(QStringLiteral("a.txt"), "b\r\na\r\n");
    writeFile(QStringLiteral("b.txt"), QByteArray(4000, 'a') + "\r\n");
    list({QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    control<QLabel>("lblMsg")->setText(QStringLiteral("提示: 合并成功（10:00:00）！"));
    control<QLabel>("lblMsg")->setToolTip(QStringLiteral("a.txt：GBK"));
    control<QCheckBox>("chkDeleteRepeat")->setChecked(true);
    auto *button = control<QPushButton>("btnMerge");
    auto *bar = control<QProgressBar>("prgMerge");
    const QImage mergeImage = button->icon().pixmap(48).toImage();
    QList<RunSight> seen;
    std::function<void()> watch = [&] {
        if (button->text() != QStringLiteral("停止合并"))
            return;
        seen.append({status(), button->icon().pixmap(48).toImage() != mergeImage,
                     double(bar->value() - bar->minimum()) / (bar->maximum() - bar->minimum())});
        EXPECT_TRUE(control<QLabel>("lblMsg")->toolTip().isEmpty());
        duringTheRun(watch);
    };
    duringTheRun(watch);
    pressMerge();
    QCoreApplication::processEvents();

    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.first().status, QStringLiteral("提示: 正在读取文件…"));
    QStringList statuses;
    for (qsizetype i = 0; i < seen.size(); ++i) {
        statuses << seen[i].status;
        EXPECT_TRUE(seen[i].stopPicture) << i;
        if (i > 0) {
            EXPECT_GE(seen[i].bar, seen[i - 1].bar) << i;
        }
    }
    EXPECT_TRUE(statuses.contains(QStringLiteral("提示: 正在清除重复行…")))
        << statuses.join(u'|').toStdString();
    // Reading both files fills only the reading's part of the bar.
    EXPECT_LE(seen.last().bar, 0.8);
    EXPECT_EQ(button->icon().pixmap(48).toImage(), mergeImage);
    EXPECT_TRUE(status().startsWith(QStringLiteral("提示: 合并成功（")));
}

} // namespace

namespace {

// What a screen reader hears of the run's bar: its name, and each move.
TEST_F(MergeButton, theProgressBarIsNamedAndTellsEachMove)
{
    writeFile(QStringLiteral("a.txt"), "a\r\n");
    writeFile(QStringLiteral("b.txt"), QByteArray(1000, 'b'));
    list({QStringLiteral("a.txt"), QStringLiteral("b.txt")});
    auto *bar = control<QProgressBar>("prgMerge");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(bar)->text(QAccessible::Name),
              QStringLiteral("合并进度"));
    // Qt hands events on only while a screen reader listens, which needs a
    // platform with an accessibility bus.
    QAccessible::setActive(true);
    if (!QAccessible::isActive())
        GTEST_SKIP() << "no screen reader listens on this platform, so Qt sends no events";
    static QList<int> told;
    static QObject *watched = nullptr;
    told.clear();
    watched = bar;
    const QAccessible::UpdateHandler before =
        QAccessible::installUpdateHandler([](QAccessibleEvent *event) {
            if (event->type() == QAccessible::ValueChanged && event->object() == watched)
                told.append(static_cast<QAccessibleValueChangeEvent *>(event)->value().toInt());
        });
    pressMerge();
    QAccessible::installUpdateHandler(before);

    ASSERT_GE(told.size(), 2);
    EXPECT_GT(told.last(), told.first());
}

} // namespace
