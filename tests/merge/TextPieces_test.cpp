/*
 * Tests that readTextInPieces gives the same lines as loading the whole file at once. It reads a
 * file in pieces of a given byte size, decodes each piece in a code page and hands the text to a
 * callback, and also fills in the bytes read and a count of bytes that are not text. The fixture
 * writes each byte array to a new numbered file in a temporary folder. The first test compares the
 * lines against LoadFromFile for many code pages and awkward files. The second test checks that
 * the callback can stop the reading, and that an unopenable path throws EFOpenError.
 */
#include "merge/base/Exceptions.h"
#include "merge/dedup/TextPieces.h"
#include "merge/disk/FileReading.h"
#include "merge/text/Codec.h"
#include "merge/text/LineList.h"
#include "support/LoadFromFile.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Copies each line view into a QString, so that two LineLists can be compared, and printed on
// failure, as plain string lists.
QStringList texts(const LineList &lines)
{
    QStringList result;
    for (const QStringView line : lines)
        result.append(line.toString());
    return result;
}

// Lines of every length and break, Chinese and a character beyond the BMP,
// so that pieces are cut inside sequences, pairs and CR LF alike.
QString manyLines()
{
    QString text;
    const QStringList breaks{u"\r\n"_qs, u"\n"_qs, u"\r"_qs, u"\n\r"_qs, u"\r\r\n"_qs};
    for (int i = 0; i < 400; ++i)
        text += QString(i % 37, QChar(u'a' + i % 26)) + u"中文😀"_qs + breaks[i % breaks.size()];
    return text;
}

class TextPiecesTest : public ::testing::Test {
protected:
    // m_files gives every call a new name (f1.txt, f2.txt, ...), so no file from an earlier code
    // page or case is written over; EXPECT is used because gtest's ASSERT macros only work in
    // functions returning void.
    QString write(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("f%1.txt").arg(++m_files));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    QTemporaryDir m_dir;
    int m_files = 0;
};

TEST_F(TextPiecesTest, piecesHoldTheLinesOfTheWholeFile)
{
    ASSERT_TRUE(m_dir.isValid());
    const QString lines = manyLines();
    for (const int codePage : {65001, 1200, 1201, 65000, 20127, 936, 54936, 950, 932, 949, 1252}) {
        const Codec &codec = Codec::forCodePage(codePage);
        const QByteArray body = codec.encode(lines);
        // Nine files: plain, with a BOM, a BOM alone, empty, a last line without a break, a NUL in
        // the middle, a bad trailing byte, a bad leading byte, and a 5000-character line.
        const QList<QByteArray> files{
            body,
            codec.bom().toByteArray() + body,
            codec.bom().toByteArray(),
            QByteArray(),
            body + codec.encode(u"no break at the end"),
            body + codec.encode(QStringView(u"before\0after\nmore", 17)) + body,
            body + "\xFF",                            // odd last byte, bad UTF-8
            "\xC3" + body,                            // bad UTF-8 at the start
            codec.encode(QString(5000, u'x')) + body, // a line longer than a piece
        };
        for (qsizetype f = 0; f < files.size(); ++f) {
            const QString path = write(files[f]);
            LineList whole;
            LoadFromFile(whole, path, codec);
            qsizetype wholeInvalid = 0;
            // The whole-file decode also yields wholeInvalid, the count the pieces must match; nul
            // marks files whose decoded text holds a NUL.
            const bool nul =
                codec.decodeFile(readFileBytes(path), path, &wholeInvalid).contains(QChar(0));
            // Piece sizes 64 to 67 move every cut along by one byte; 101 is odd, so it cuts UTF-16
            // units; 4096 gives few, large pieces.
            for (const std::size_t piece : {64, 65, 66, 67, 101, 4096}) {
                SCOPED_TRACE(testing::Message() << codePage << " file " << f << " piece " << piece);
                LineList pieces;
                qint64 read = 0;
                qsizetype invalid = 0;
                int calls = 0;
                // Each piece's text is split on its own and appended to one list, so the lists
                // match only if every text handed over ends where a line ends.
                EXPECT_TRUE(readTextInPieces(
                    path, codec, piece, read,
                    [&](QStringView text) {
                        ++calls;
                        splitIntoLines(text, pieces);
                        return true;
                    },
                    &invalid));
                EXPECT_EQ(texts(pieces), texts(whole));
                // Reading ends at a NUL.
                if (!nul) {
                    EXPECT_EQ(read, files[f].size());
                    EXPECT_EQ(invalid, wholeInvalid);
                }
                // More than ten calls for the plain file at 64 bytes shows the reading really went
                // in pieces.
                if (f == 0 && piece == 64) {
                    EXPECT_GT(calls, 10);
                }
            }
        }
    }
}

TEST_F(TextPiecesTest, takeEndsTheReadingAndAMissingFileIsAnOpenError)
{
    ASSERT_TRUE(m_dir.isValid());
    const Codec &codec = Codec::forEncoding(Encoding::Utf8);
    const QString path = write(codec.encode(manyLines()));
    qint64 read = 0;
    int calls = 0;
    // The callback returns true on calls 1 and 2 and false on call 3, so reading stops there and
    // readTextInPieces returns false.
    EXPECT_FALSE(readTextInPieces(path, codec, 64, read, [&](QStringView) { return ++calls < 3; }));
    EXPECT_EQ(calls, 3);
    // A missing file and a folder both throw instead of returning false.
    EXPECT_THROW(readTextInPieces(m_dir.filePath(QStringLiteral("none.txt")), codec, 64, read,
                                  [](QStringView) { return true; }),
                 EFOpenError);
    EXPECT_THROW(readTextInPieces(m_dir.path(), codec, 64, read, [](QStringView) { return true; }),
                 EFOpenError);
}

} // namespace
