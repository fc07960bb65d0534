#include "MergeButtonTest.h"

#include "OwnSettings.h"
#include "controls/StringGrid.h"
#include "merge/text/Codec.h"
#include "support/Encoded.h"
#include "support/Files.h"
#include "support/QtPrinters.h"
#include "support/ScopedEnvironment.h"
#include "support/Widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// The merge button's window on a Chinese system ("ANSI" is GBK), the files
// dropped on it as a file manager does.
class AutoDetect : public MergeButton {
protected:
    void writeConfig(const QByteArray &content) { writeAll(settings.path, content); }
    QByteArray config() const { return readAll(settings.path); }
    // Writes the files and drops them on the window, as a file manager does.
    void list(const QList<std::pair<QString, QByteArray>> &files)
    {
        QList<QUrl> urls;
        for (const auto &[name, bytes] : files) {
            writeAll(folder + name, bytes);
            urls.append(QUrl::fromLocalFile(folder + name));
        }
        QMimeData data;
        data.setUrls(urls);
        sendDrop(window.get(), &data, QPoint(10, 10), Qt::CopyAction | Qt::MoveAction);
        ASSERT_EQ(control<StringGrid>("sg")->RowCount(), files.size() + 1);
    }
    void merge(int encodingPosition)
    {
        control<QComboBox>("chkEncode")->setCurrentIndex(encodingPosition);
        pressMerge();
    }
    // The status line, after a run that showed no error box.
    QString status()
    {
        EXPECT_TRUE(errors.isEmpty()) << qPrintable(errors.join(u'\n'));
        return MergeButton::status();
    }

    const LocaleScope m_locale{"zh_CN.UTF-8"};
};

const QString kChapter1 = QStringLiteral("第一章 少年\r\n他们今天终于回来了。\r\n");
const QString kChapter2 = QStringLiteral("第二章 师父\r\n“你知道吗？”她微微一笑。\r\n");
const QString kChapter3 = QStringLiteral("第三章 秘密\r\nQQ 2023，真相……\r\n");
const QString kChapter4 = QStringLiteral("第四章 宗门\r\n长老点了点头。\r\n");

// Chapters collected from different places: GBK, UTF-8 without and with a
// mark, UTF-16 without a mark.
QList<std::pair<QString, QByteArray>> mixedChapters()
{
    return {{QStringLiteral("1.txt"), encoded(936, kChapter1)},
            {QStringLiteral("2.txt"), encoded(65001, kChapter2)},
            {QStringLiteral("3.txt"), encoded(65001, kChapter3, true)},
            {QStringLiteral("4.txt"), encoded(1200, kChapter4)}};
}

TEST_F(AutoDetect, mixedChaptersMergeIntoCleanUtf8)
{
    list(mixedChapters());
    control<QCheckBox>("chkAutoDetect")->setChecked(true);
    merge(4);

    EXPECT_EQ(readAll(folder + QStringLiteral("all.txt")),
              encoded(65001, kChapter1 + kChapter2 + kChapter3 + kChapter4, true));
    EXPECT_TRUE(status().endsWith(QStringLiteral("）！"))) << qPrintable(status());
    EXPECT_EQ(control<QLabel>("lblMsg")->toolTip(),
              QStringLiteral("各文件读取所用的编码：\n1.txt：GB18030\n2.txt：UTF-8\n3.txt：UTF-8\n"
                             "4.txt：UTF-16LE"));
}

TEST_F(AutoDetect, mixedChaptersMergeIntoCleanGbkWhereEveryCharacterFits)
{
    list(mixedChapters());
    control<QCheckBox>("chkAutoDetect")->setChecked(true);
    merge(0);

    EXPECT_EQ(readAll(folder + QStringLiteral("all.txt")),
              encoded(936, kChapter1 + kChapter2 + kChapter3 + kChapter4));
}

TEST_F(AutoDetect, untickedEveryFileIsReadInTheBoxsEncoding)
{
    list(mixedChapters());
    merge(0);

    // The UTF-8 and UTF-16 chapters come out as GBK read them: not as they
    // were written, and named for the bytes GBK has no character for.
    const QByteArray output = readAll(folder + QStringLiteral("all.txt"));
    EXPECT_TRUE(output.startsWith(encoded(936, kChapter1)));
    EXPECT_NE(output, encoded(936, kChapter1 + kChapter2 + kChapter3 + kChapter4));
    EXPECT_EQ(control<QLabel>("lblMsg")->toolTip(),
              QStringLiteral("含无效字节的文件：\n2.txt：2 个字节不是有效的 GBK\n"
                             "3.txt：1 个字节不是有效的 GBK\n4.txt：1 个字节不是有效的 GBK"));
}

TEST_F(AutoDetect, fileThatCannotBeToldIsReadInTheBoxsAndNamed)
{
    list({{QStringLiteral("1.txt"), encoded(936, kChapter1)},
          {QStringLiteral("odd.txt"), QByteArray("\x01\x02\x80\x81\x03", 5)}});
    control<QCheckBox>("chkAutoDetect")->setChecked(true);
    merge(4);

    EXPECT_TRUE(status().startsWith(QStringLiteral("提示: 合并成功（"))) << qPrintable(status());
    EXPECT_TRUE(status().contains(
        QStringLiteral("）！无法识别编码，已按 UTF-8 读取：odd.txt。含无效字节：")))
        << qPrintable(status());
    // The tooltip says which encoding was guessed, not told.
    EXPECT_EQ(control<QLabel>("lblMsg")->toolTip(),
              QStringLiteral(
                  "含无效字节的文件：\nodd.txt：2 个字节不是有效的 UTF-8\n\n"
                  "各文件读取所用的编码：\n1.txt：GB18030\nodd.txt：UTF-8（未能识别，按此读取）"));
}

TEST_F(AutoDetect, isSavedAsItChangesAndComesBackTicked)
{
    EXPECT_FALSE(config().contains("AutoDetect"));
    QCheckBox *box = control<QCheckBox>("chkAutoDetect");
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, box->height() / 2));
    EXPECT_TRUE(config().contains("AutoDetect=1\r\n")) << config().constData();
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, box->height() / 2));
    EXPECT_TRUE(config().contains("AutoDetect=0\r\n")) << config().constData();

    window.reset();
    // Written again at the start, as the other boxes are, when stored ticked.
    writeConfig("[Main]\r\nKeepOnTop=0\r\nAutoDetect=5\r\n");
    open();
    EXPECT_TRUE(control<QCheckBox>("chkAutoDetect")->isChecked());
    EXPECT_TRUE(config().contains("AutoDetect=1\r\n")) << config().constData();
}

} // namespace

// A cut last character and a stray byte come out as U+FFFD, and the status
// line names their files after the success text, whichever way the run takes
// the text; a well-formed file is not named.
TEST_F(AutoDetect, filesWithBytesThatAreNotTextAreNamed)
{
    struct Way {
        int encoding;
        bool removeDuplicates;
        bool detect;
    };
    const Way ways[] = {{4, false, false}, {4, true, false}, {4, false, true}};
    list({{QStringLiteral("cut.txt"), encoded(65001, kChapter1).chopped(3)},
          {QStringLiteral("stray.txt"), "\xFF" + encoded(65001, kChapter2)},
          {QStringLiteral("sound.txt"), encoded(65001, kChapter3)}});
    for (const Way &way : ways) {
        control<QCheckBox>("chkDeleteRepeat")->setChecked(way.removeDuplicates);
        control<QCheckBox>("chkAutoDetect")->setChecked(way.detect);
        merge(way.encoding);

        const QString where = QStringLiteral("encoding %1, duplicates %2, detect %3")
                                  .arg(way.encoding)
                                  .arg(way.removeDuplicates)
                                  .arg(way.detect);
        EXPECT_TRUE(status().startsWith(QStringLiteral("提示: 合并成功（"))) << qPrintable(where);
        EXPECT_TRUE(status().contains(QStringLiteral("）！含无效字节：cut")))
            << qPrintable(status() + u' ' + where);
        EXPECT_TRUE(control<QLabel>("lblMsg")->toolTip().startsWith(
            QStringLiteral("含无效字节的文件：\ncut.txt：2 个字节不是有效的 UTF-8\n"
                           "stray.txt：1 个字节不是有效的 UTF-8")))
            << qPrintable(control<QLabel>("lblMsg")->toolTip() + u' ' + where);
    }
}

TEST_F(AutoDetect, namesThatDoNotFitTheStatusLineAreElided)
{
    const QString longName = QString(60, u'长') + QStringLiteral(".txt");
    list({{QStringLiteral("cut.txt"), encoded(65001, kChapter1).chopped(3)},
          {longName, encoded(65001, kChapter2).chopped(3)}});
    merge(4);

    EXPECT_TRUE(status().endsWith(QStringLiteral("…。"))) << qPrintable(status());
    EXPECT_FALSE(status().contains(longName)) << qPrintable(status());
    EXPECT_LE(QFontMetrics(control<QLabel>("lblMsg")->font()).horizontalAdvance(status()),
              control<QLabel>("lblMsg")->contentsRect().width());
    EXPECT_TRUE(control<QLabel>("lblMsg")->toolTip().contains(
        longName + QStringLiteral("：2 个字节不是有效的 UTF-8")))
        << qPrintable(control<QLabel>("lblMsg")->toolTip());
}
