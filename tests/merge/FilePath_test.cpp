/*
 * Checks the reversible mapping between raw path bytes and QString. pathFromBytes decodes
 * well-formed UTF-8 and turns each byte it cannot decode into the lone unit 0xDC00 plus that byte.
 * pathBytes writes those units back as the original bytes, and displayName shows each such unit as
 * U+FFFD. listedName also makes control and line-separator characters visible on one line. fileUrl
 * and pathOfFileUrl carry the same bytes through percent-encoded file URLs.
 */
#include "merge/base/FilePath.h"
#include "merge/files/FileList.h"
#include "support/QtPrinters.h"

#include <QRandomGenerator>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

struct BytesCase {
    const char *label;
    QByteArray bytes;
    QString path;    // what pathFromBytes gives
    QString display; // what displayName shows of it
};

void PrintTo(const BytesCase &c, std::ostream *os)
{
    *os << c.label;
}

class PathBytesTest : public ::testing::TestWithParam<BytesCase> {};

TEST_P(PathBytesTest, decodesKeepingEveryByteAndEncodesBackExactly)
{
    const BytesCase &c = GetParam();
    const QString path = pathFromBytes(c.bytes);
    EXPECT_EQ(path, c.path);
    EXPECT_EQ(pathBytes(path), c.bytes);
    EXPECT_EQ(displayName(path), c.display);
}

// Builds a string from raw UTF-16 units, so a case can hold lone surrogates that a string literal
// could not.
QString units(std::initializer_list<char16_t> list)
{
    QString text;
    for (const char16_t c : list)
        text.append(QChar(c));
    return text;
}

// Each malformed sequence is kept byte by byte, not as a whole: a cut sequence, an overlong form,
// an encoded surrogate and a value above the last code point each give one 0xDC unit per byte.
// After a stray lead byte, decoding starts again at the next byte, so E4 E4 B8 80 gives 0xDCE4 and
// then U+4E00.
INSTANTIATE_TEST_SUITE_P(
    Table, PathBytesTest,
    ::testing::Values(
        BytesCase{"Empty", "", QString(), QString()},
        BytesCase{"Ascii", "/home/li/a b.txt", QStringLiteral("/home/li/a b.txt"),
                  QStringLiteral("/home/li/a b.txt")},
        BytesCase{"Chinese", "/书/第一章.txt", QStringLiteral("/书/第一章.txt"),
                  QStringLiteral("/书/第一章.txt")},
        BytesCase{"OutsideTheBasicPlane", "\xF0\x9F\x98\x80", QStringLiteral("\U0001F600"),
                  QStringLiteral("\U0001F600")},
        // The pair's second unit lies where the kept bytes do; it stays a pair.
        BytesCase{"PairEndingInKeptRange", "\xF0\x90\x82\x80", units({0xD800, 0xDC80}),
                  units({0xD800, 0xDC80})},
        BytesCase{"Latin1", "caf\xE9.txt",
                  QStringLiteral("caf") + units({0xDCE9}) + QStringLiteral(".txt"),
                  QStringLiteral("caf\uFFFD.txt")},
        // GBK for 第一章: some of its pairs happen to be well-formed UTF-8.
        BytesCase{"Gbk", "\xB5\xDA\xD2\xBB\xD5\xC2.txt",
                  units({0xDCB5, 0xDCDA, 0x04BB, 0xDCD5, 0xDCC2}) + QStringLiteral(".txt"),
                  QStringLiteral("\uFFFD\uFFFD\u04BB\uFFFD\uFFFD.txt")},
        BytesCase{"CutAtTheEnd", "a\xE4\xB8", QStringLiteral("a") + units({0xDCE4, 0xDCB8}),
                  QStringLiteral("a\uFFFD\uFFFD")},
        BytesCase{"CutBeforeAscii", "\xE4\xB8x", units({0xDCE4, 0xDCB8, u'x'}),
                  QStringLiteral("\uFFFD\uFFFDx")},
        BytesCase{"CutBeforeAGoodSequence", "\xE4\xE4\xB8\x80", units({0xDCE4, 0x4E00}),
                  QStringLiteral("\uFFFD\u4E00")},
        BytesCase{"LoneContinuation", "\x80", units({0xDC80}), QStringLiteral("\uFFFD")},
        BytesCase{"OverlongSlash", "\xC0\xAF", units({0xDCC0, 0xDCAF}),
                  QStringLiteral("\uFFFD\uFFFD")},
        BytesCase{"OverlongThreeBytes", "\xE0\x80\xAF", units({0xDCE0, 0xDC80, 0xDCAF}),
                  QStringLiteral("\uFFFD\uFFFD\uFFFD")},
        BytesCase{"EncodedSurrogate", "\xED\xA0\x80", units({0xDCED, 0xDCA0, 0xDC80}),
                  QStringLiteral("\uFFFD\uFFFD\uFFFD")},
        BytesCase{"AboveTheLastCodePoint", "\xF4\x90\x80\x80",
                  units({0xDCF4, 0xDC90, 0xDC80, 0xDC80}),
                  QStringLiteral("\uFFFD\uFFFD\uFFFD\uFFFD")},
        BytesCase{"NeverUsedBytes", "\xFE\xFF", units({0xDCFE, 0xDCFF}),
                  QStringLiteral("\uFFFD\uFFFD")}),
    [](const ::testing::TestParamInfo<BytesCase> &info) { return std::string(info.param.label); });

TEST(PathBytes, everyByteOutsideAsciiAloneIsKept)
{
    // No single byte from 0x80 to 0xFF is valid UTF-8 on its own, so each must become exactly one
    // unit, 0xDC00 + byte; for example 0xE9 becomes 0xDCE9.
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        const QByteArray bytes(1, char(byte));
        const QString path = pathFromBytes(bytes);
        ASSERT_EQ(path.size(), 1);
        EXPECT_EQ(path[0].unicode(), 0xDC00 + byte);
        EXPECT_EQ(pathBytes(path), bytes) << byte;
        EXPECT_EQ(displayName(path), QStringLiteral("\uFFFD"));
    }
}

TEST(PathBytes, anyBytesComeBackUnchanged)
{
    // Short strings over the bytes that make or break sequences.
    static const char alphabet[] = "a/\x80\x8F\x90\x9F\xA0\xBF\xC0\xC2\xDF\xE0\xE4\xED\xEF\xF0"
                                   "\xF4\xF5\xFF";
    // The fixed seed makes the same 20000 strings, each 0 to 8 bytes long, on every run.
    QRandomGenerator random(20261213);
    for (int round = 0; round < 20000; ++round) {
        QByteArray bytes;
        const int length = int(random.bounded(9));
        for (int i = 0; i < length; ++i)
            bytes.append(alphabet[random.bounded(int(sizeof alphabet - 1))]);
        // Only the round trip is checked, since a random case has no known expected string.
        ASSERT_EQ(pathBytes(pathFromBytes(bytes)), bytes) << bytes.toHex().constData();
    }
}

TEST(PathBytes, surrogatesNoSystemGivesAreWrittenAsReplacement)
{
    // Some units are never made by pathFromBytes: a high surrogate with no pair, or a 0xDC unit
    // below 0xDC80. They stand for no byte, so each is written as EF BF BD, the UTF-8 form of
    // U+FFFD.
    EXPECT_EQ(pathBytes(units({u'a', 0xD800, u'b'})), QByteArray("a\xEF\xBF\xBD"
                                                                 "b"));
    EXPECT_EQ(pathBytes(units({0xDC41})), QByteArray("\xEF\xBF\xBD"));
    EXPECT_EQ(pathBytes(units({0xDBFF})), QByteArray("\xEF\xBF\xBD"));
    EXPECT_EQ(displayName(units({u'a', 0xD800, u'b', 0xDC41})), QStringLiteral("a\uFFFDb\uFFFD"));
}

struct ListedCase {
    const char *name;
    QString path;
    QString listed;
};

void PrintTo(const ListedCase &c, std::ostream *os)
{
    *os << c.name;
}

class ListedNameTest : public ::testing::TestWithParam<ListedCase> {};

TEST_P(ListedNameTest, showsEveryCharacterOnOneLine)
{
    // C0 controls become the control picture at U+2400 plus their code, and DEL becomes U+2421.
    // U+0085, U+2028 and U+2029 all become U+2424, so a name never breaks a line. Spaces,
    // including the no-break space, stay as they are.
    EXPECT_EQ(listedName(GetParam().path), GetParam().listed);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ListedNameTest,
    ::testing::Values(ListedCase{"plain", QStringLiteral("/书/第一章.txt"),
                                 QStringLiteral("/书/第一章.txt")},
                      ListedCase{"lineFeedAndTab", QStringLiteral("n\nl\tx.txt"),
                                 QStringLiteral("n\u240Al\u2409x.txt")},
                      ListedCase{"nulEscapeAndDelete", units({0x00, 0x1B, 0x7F, u'a'}),
                                 QStringLiteral("\u2400\u241B\u2421a")},
                      ListedCase{"separatorsOfLines", units({0x85, 0x2028, 0x2029}),
                                 QStringLiteral("\u2424\u2424\u2424")},
                      ListedCase{"bytesThatAreNotUtf8", pathFromBytes("caf\xE9\r.txt"),
                                 QStringLiteral("caf\uFFFD\u240D.txt")},
                      ListedCase{"spaceAndNoBreakStay", QStringLiteral("a b\u00A0c"),
                                 QStringLiteral("a b\u00A0c")}),
    [](const ::testing::TestParamInfo<ListedCase> &info) { return std::string(info.param.name); });

TEST(FileUrl, carriesTheExactBytesBothWays)
{
    // The raw byte 0xE9, the space and '%' are percent-encoded, so going to a URL and back keeps
    // the exact bytes.
    const QString path = pathFromBytes("/data/caf\xE9 100%.txt");
    const QUrl url = fileUrl(path);
    EXPECT_EQ(url.toEncoded(), QByteArray("file:///data/caf%E9%20100%25.txt"));
    EXPECT_EQ(pathOfFileUrl(url), path);
    EXPECT_EQ(DroppedLocalPath(url), path);
    const QString chinese = QStringLiteral("/书/第一章.txt");
    EXPECT_EQ(pathOfFileUrl(fileUrl(chinese)), chinese);
    // For a valid UTF-8 path, Qt's own toLocalFile gives the same string.
    EXPECT_EQ(QUrl(fileUrl(chinese)).toLocalFile(), chinese);
}

TEST(FileUrl, dropsOfOtherProgramsKeepTheirBytes)
{
    EXPECT_EQ(DroppedLocalPath(QUrl::fromEncoded("file:///data/%B5%DA%D2%BB.txt")),
              pathFromBytes("/data/\xB5\xDA\xD2\xBB.txt"));
    EXPECT_EQ(DroppedLocalPath(QUrl::fromEncoded("file:///data/old%E9.txt/")),
              pathFromBytes("/data/old\xE9.txt"));
    // A host in a file URL comes back as a leading "//" before it, and any other scheme gives an
    // empty path.
    EXPECT_EQ(pathOfFileUrl(QUrl::fromEncoded("file://server/share/a.txt")),
              QStringLiteral("//server/share/a.txt"));
    EXPECT_EQ(pathOfFileUrl(QUrl::fromEncoded("https://example.org/a%E9.txt")), QString());
}

} // namespace
