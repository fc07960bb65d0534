#include "merge/base/PhaseWatch.h"
#include "merge/run/StreamedOutput.h"
#include "merge/text/Codec.h"
#include "support/Files.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stop_token>

// A stop asked for while a big file is being appended ends the append
// between two pieces; without a commit the old output stays, and no
// temporary file is left beside it.
TEST(StreamedOutputTest, stopEndsABigFilePartWayAndTheOldOutputStays)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("all.txt"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old\r\n");
    }
    const Codec &codec = Codec::forEncoding(Encoding::Utf8);
    struct Case {
        const char *label;
        QByteArray bytes;
    };
    const QByteArray line = QByteArray(99, 'x') + '\n';
    for (const Case &c : {Case{"copied as it is", QByteArray(12 << 20, 'x') + "\r\n"},
                          Case{"line breaks made CR LF", line.repeated(120'000)}}) {
        SCOPED_TRACE(c.label);
        {
            StreamedOutput goingOn(QString(path + QStringLiteral(".whole")), codec);
            EXPECT_TRUE(goingOn.append(goingOn.fileOf(path, c.bytes), codec));
        }
        std::stop_source stop;
        stop.request_stop();
        const PhaseWatch watch(stop.get_token());
        StreamedOutput output(path, codec, &watch);
        EXPECT_FALSE(output.append(output.fileOf(path, c.bytes), codec));
    }
    EXPECT_EQ(readAll(path), QByteArray("old\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("all.txt")});
}

// Read in one encoding and written in another, a file is always decoded and
// encoded again, whatever it looks like in the output's encoding.
TEST(StreamedOutputTest, fileReadWithAnotherCodecIsConvertedIntoTheOutputs)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("all.txt"));
    const Codec &utf8 = Codec::forEncoding(Encoding::Utf8);
    const Codec &utf16 = Codec::forEncoding(Encoding::Unicode);
    // "a\r\n" in UTF-16LE is also well-formed UTF-8 (a, NUL, CR, NUL...).
    const QByteArray file = QByteArray("\xFF\xFE"
                                       "a\0\r\0\n\0\x2D\x4E",
                                       10);
    {
        StreamedOutput output(path, utf8);
        EXPECT_EQ(output.shapeOf(file, utf16), FileShape::Convert);
        EXPECT_TRUE(output.append(output.fileOf(path, file), utf16));
        EXPECT_TRUE(output.append(output.fileOf(path, QByteArray("b\n")), utf8));
        output.commit();
    }
    EXPECT_EQ(readAll(path), QByteArray("\xEF\xBB\xBF"
                                        "a\r\n\xE4\xB8\xAD\r\nb\r\n"));
}

// Text converted into UTF-8 is written a run of whole lines at a time: long
// or short lines, each kind of break, a CR LF wherever a run would end, a
// line longer than a run and a last line without a break come out as the
// lines of the whole text, each followed by CR LF.
TEST(StreamedOutputTest, textConvertedIntoUtf8KeepsItsLinesAcrossRuns)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("all.txt"));
    QString text;
    const QStringView breaks[] = {u"\n", u"\r\n", u"\r", u"\r\n\r\n"};
    for (int i = 0; text.size() < 300'000; ++i) {
        text += QStringLiteral("第%1行 line 😀").arg(i).repeated(1 + i % 7);
        text += breaks[i % 4];
        if (i == 5000)
            text += QString(100'000, u'x') + u"\r\n";
    }
    text += u"end 😀";
    QString lines;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            i += text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n';
            lines += u"\r\n";
        } else {
            lines += text[i];
        }
    }
    lines += u"\r\n";
    const Codec &utf8 = Codec::forEncoding(Encoding::Utf8);
    for (const Encoding input : {Encoding::Unicode, Encoding::Ansi}) {
        const Codec &codec =
            input == Encoding::Ansi ? Codec::forCodePage(54936) : Codec::forEncoding(input);
        SCOPED_TRACE(codec.displayName().toStdString());
        const QByteArray bytes = codec.bom().toByteArray() + codec.encode(text);
        {
            StreamedOutput output(path, utf8);
            EXPECT_TRUE(output.append(output.fileOf(path, bytes), codec));
            output.commit();
        }
        EXPECT_EQ(readAll(path), "\xEF\xBB\xBF" + lines.toUtf8());
    }
}

// GB18030 reads all of GBK alike: a file read as GB18030 into GBK whose
// bytes GBK's table reads and writes back unchanged is copied, read whole or
// in pieces, as a file read as GBK is; even a byte GB18030 has no character
// for (80, the euro sign in GBK) stays.
TEST(StreamedOutputTest, gb18030FileOfGbksOwnBytesIsCopiedIntoGbk)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("all.txt"));
    const QString inputPath = dir.filePath(QStringLiteral("in.txt"));
    const QByteArray bytes("\xD6\xD0\xCE\xC4 \x80 line\r\n");
    {
        QFile input(inputPath);
        ASSERT_TRUE(input.open(QIODevice::WriteOnly));
        input.write(bytes);
    }
    const Codec &gbk = Codec::forCodePage(936);
    for (const bool inPieces : {false, true}) {
        SCOPED_TRACE(inPieces ? "in pieces" : "whole");
        {
            StreamedOutput output(path, gbk);
            FileReadAhead::File file = output.fileOf(inputPath, bytes);
            file.inPieces = inPieces;
            EXPECT_TRUE(output.append(file, Codec::forCodePage(54936)));
            output.commit();
        }
        EXPECT_EQ(readAll(path), bytes);
    }
}
