// A file too big to hold is read a piece at a time at its turn: copied while
// its bytes are the output's, decoded as it comes where they are not. Either
// way the output is the whole file's, byte for byte, wherever the pieces cut
// its characters, surrogate pairs, UTF-7 runs and CR LF pairs.
#include "merge/disk/LineListFile.h"
#include "merge/run/FileReadAhead.h"
#include "merge/run/StreamedOutput.h"
#include "merge/text/Codec.h"
#include "merge/text/LineList.h"
#include "support/Files.h"
#include "support/LoadFromFile.h"
#include "support/QtPrinters.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Lines of every length and break, Chinese and a character beyond the BMP.
QString manyLines(int count)
{
    QString text;
    const QStringList breaks{u"\r\n"_qs, u"\n"_qs, u"\r"_qs, u"\n\r"_qs, u"\r\r\n"_qs};
    for (int i = 0; i < count; ++i)
        text += QString(i % 37, QChar(u'a' + i % 26)) + u"中文😀 +-~"_qs + breaks[i % breaks.size()];
    return text;
}

// Each of them as the files of a test: clean and not, with and without the
// mark, with bytes that are not text or a NUL late, and a line longer than
// a piece.
QList<QByteArray> filesIn(const Codec &codec)
{
    const QByteArray body = codec.encode(manyLines(300));
    const QByteArray crLf = codec.encode(QString(u"行 line\r\n"_qs.repeated(400)));
    return {
        body,
        crLf,
        codec.bom().toByteArray() + crLf,
        codec.bom().toByteArray() + body,
        QByteArray(),
        body + codec.encode(u"no break at the end"),
        crLf + codec.encode(QStringView(u"before\0after\nmore", 17)) + body,
        crLf + "\xFF\xFE\xC3" + body,
        body + "\xE4\xB8",
        codec.encode(QString(3000, u'x')) + crLf,
        // In UTF-16LE a high surrogate alone before a CR, and at the end.
        crLf + QByteArray("\x3D\xD8\x0D\x00", 4) + body + QByteArray("\x3D\xD8", 2),
    };
}

struct Pair {
    int input;
    int output;
};

// Every codec into UTF-8 and into itself, and UTF-8 into the others; GBK
// read as GB18030, its superset, into GBK.
std::vector<Pair> pairs()
{
    std::vector<Pair> all{{54936, 936}};
    for (const int codePage :
         {65001, 1200, 1201, 65000, 20127, 936, 54936, 950, 932, 949, 1252, 1251}) {
        all.push_back({codePage, 65001});
        all.push_back({codePage, codePage});
        all.push_back({65001, codePage});
    }
    return all;
}

TEST(FilesInPieces, piecesOfEverySizeGiveTheWholeFilesOutput)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString input = dir.filePath(QStringLiteral("in.txt"));
    const QString whole = dir.filePath(QStringLiteral("whole.txt"));
    const QString pieces = dir.filePath(QStringLiteral("pieces.txt"));
    const QString listed = dir.filePath(QStringLiteral("listed.txt"));
    for (const Pair &pair : pairs()) {
        const Codec &in = Codec::forCodePage(pair.input);
        const Codec &out = Codec::forCodePage(pair.output);
        const QList<QByteArray> files = filesIn(in);
        for (qsizetype f = 0; f < files.size(); ++f) {
            writeAll(input, files[f]);
            qsizetype wholeInvalid = 0;
            // New outputs each time: replacing one waits for the disk.
            QFile::remove(whole);
            QFile::remove(listed);
            {
                StreamedOutput output(whole, out);
                ASSERT_TRUE(output.append(output.fileOf(input, files[f]), in, &wholeInvalid));
                output.commit();
            }
            // The list's way: every line read, then saved.
            LineList lines;
            LoadFromFile(lines, input, in);
            ASSERT_TRUE(SaveToFile(lines, listed, out));
            ASSERT_TRUE(readAll(whole) == readAll(listed))
                << pair.input << " into " << pair.output << ", file " << f;
            for (const qsizetype piece : {64, 65, 66, 67, 100, 1000}) {
                SCOPED_TRACE(testing::Message() << pair.input << " into " << pair.output
                                                << ", file " << f << ", pieces of " << piece);
                FileReadAhead::File file;
                file.path = input;
                file.size = files[f].size();
                file.inPieces = true;
                qsizetype invalid = 0;
                QFile::remove(pieces);
                {
                    StreamedOutput output(pieces, out, nullptr, piece);
                    ASSERT_TRUE(output.append(file, in, &invalid));
                    output.commit();
                }
                ASSERT_TRUE(readAll(pieces) == readAll(whole));
                // Reading ends at a NUL.
                if (!in.decode(files[f]).contains(QChar(0))) {
                    EXPECT_EQ(invalid, wholeInvalid);
                }
            }
        }
    }
}

// The read-ahead leaves a file bigger than it holds to be read in pieces,
// and reads nothing of it.
TEST(FilesInPieces, readAheadLeavesABigFileUnread)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString big = dir.filePath(QStringLiteral("big.txt"));
    const QString small = dir.filePath(QStringLiteral("small.txt"));
    writeAll(big, QByteArray(5000, 'x'));
    writeAll(small, QByteArray(4000, 'x'));
    for (const bool inPlace : {false, true}) {
        FileReadAhead files(
            {fileRowFor(big), fileRowFor(small)},
            [](QByteArrayView, QByteArray &) { return FilePlan{FileShape::Convert}; }, inPlace,
            4000);
        const std::optional<FileReadAhead::File> first = files.next();
        ASSERT_TRUE(first.has_value());
        EXPECT_TRUE(first->inPieces);
        EXPECT_TRUE(first->bytes.isEmpty() && !first->source);
        EXPECT_EQ(first->size, 5000);
        const std::optional<FileReadAhead::File> second = files.next();
        ASSERT_TRUE(second.has_value());
        EXPECT_FALSE(second->inPieces);
        EXPECT_EQ(second->bytes.size(), 4000);
    }
}

} // namespace
