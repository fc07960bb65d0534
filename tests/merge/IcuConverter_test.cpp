/*
 * Checks IcuConverter, which wraps an ICU converter opened by name with an optional substitute,
 * across the code pages the codecs open. Decoding or encoding in pieces of any size must give the
 * same result as the whole. So any state held between pieces, such as a cut multibyte sequence or
 * an open UTF-7 base64 run, must carry over. Separate tests fix the lenient UTF-7 reading of ASCII
 * outside a run and how a converter that cannot open reports the file.
 */
#include "merge/base/Exceptions.h"
#include "merge/text/Codec.h"
#include "merge/text/IcuConverter.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct ConverterCase {
    const char *name;
    const char *icuName;
    // The substitute for characters the code page cannot encode; it is null for UTF-7.
    const char *substitute;
    const char *text;  // UTF-8; encoded whole, then read back in pieces
    const char *extra; // bytes that do not decode cleanly, appended
};

// Every code page the codecs open, with characters that take more than one
// byte where the code page has them, a surrogate pair, and what UTF-7 shifts.
const ConverterCase converterCases[] = {
    {"ascii", "US-ASCII", "?", "plain + text\\~ é", "\x80\xff"},
    {"utf7", "UTF-7", nullptr, "a+b 中文😀 C:\\x~y 😀😀 +-", "+AGF~+AG\\+~\x80+2D3"},
    {"gbk", "windows-936", "?", "中文 a€ 𠀀 ab中", "\x81\xd6\x81"},
    {"big5", "windows-950", "?", "中文 a 測試", "\x81\xa4"},
    {"shiftJis", "windows-932", "?", "日本語 ｱ a", "\x81\x82\xe0"},
    {"korean", "windows-949", "?", "한국어 a", "\xb0"},
    {"thai", "windows-874", "?", "ภาษาไทย a", "\xdb\xfc"},
    {"latin", "windows-1252", "?", "café € œ", "\x81\x8d"},
    {"vietnamese", "windows-1258", "?", "Tiếng Việt", "\xec\xff"},
    {"arabic", "windows-1256", "?", "عربي a", "\x81"},
};

void PrintTo(const ConverterCase &c, std::ostream *os)
{
    *os << c.name;
}

class IcuPiecesTest : public ::testing::TestWithParam<ConverterCase> {};

TEST_P(IcuPiecesTest, decodingInPiecesGivesTheTextOfTheWhole)
{
    const ConverterCase &c = GetParam();
    QByteArray bytes;
    IcuConverter(c.icuName, c.substitute).encode(QString::fromUtf8(c.text), bytes, true);
    bytes += c.extra;
    // Doubling the bytes puts the extra bytes, and any sequence they cut, in the middle of the
    // input as well as at its end.
    bytes += bytes; // a cut sequence in the middle, too
    const QString whole = IcuConverter(c.icuName, c.substitute).decode(bytes);
    EXPECT_FALSE(whole.isEmpty());
    // Pieces from 1 to 17 bytes cut sequences at many different points; each result must equal the
    // whole decode.
    for (qsizetype piece = 1; piece <= 17; ++piece)
        EXPECT_EQ(IcuConverter(c.icuName, c.substitute).decode(bytes, piece), whole)
            << "pieces of " << piece;
}

TEST_P(IcuPiecesTest, encodingInPiecesGivesTheBytesOfTheWhole)
{
    const ConverterCase &c = GetParam();
    // A lone high surrogate before 'x' makes the converter handle an unpaired unit, in the whole
    // text as in the pieces.
    const QString text = QString::fromUtf8(c.text) + QString(QChar(0xD800)) + u'x';
    QByteArray whole;
    IcuConverter(c.icuName, c.substitute).encode(text, whole, true);
    for (qsizetype piece = 1; piece <= 17; ++piece) {
        IcuConverter converter(c.icuName, c.substitute);
        // The output already holds bytes, so encode must append to it rather than replace it.
        QByteArray bytes("kept");
        // Two texts, as a stream of lines gives them.
        converter.encode(QStringView(text).first(5), bytes, false, piece);
        // The first call passes false, so any state it leaves open carries into the second call;
        // only the last call, with true, ends the output.
        converter.encode(QStringView(text).sliced(5), bytes, true, piece);
        EXPECT_EQ(bytes, "kept" + whole) << "pieces of " << piece;
    }
}

INSTANTIATE_TEST_SUITE_P(CodePages, IcuPiecesTest, ::testing::ValuesIn(converterCases),
                         [](const auto &info) { return std::string(info.param.name); });

struct Utf7Case {
    const char *name;
    const char *bytes;
    const char16_t *text;
};

const Utf7Case utf7Cases[] = {
    {"backslashAndTilde", "C:\\x~y", u"C:\\x~y"},
    {"onlyThem", "\\~\\\\~~", u"\\~\\\\~~"},
    {"endingARun", "+AGE~x+AGEAYQ\\y", u"a~xaa\\y"},
    {"afterAClosedRun", "+AGE-~\\", u"a~\\"},
    {"afterARunWithBadBits", "+AGF~", u"a\uFFFD~"},
    {"afterALonePlus", "+~", u"\uFFFD~"},
    {"plusMinus", "~+-\\", u"~+\\"},
    {"controls", "\x01\x1b[0m\x7f", u"\u0001\u001b[0m\u007f"},
    {"notAscii", "\\\x80~", u"\\\uFFFD~"},
    {"inBase64", "+AFwAfg-", u"\\~"},
};

void PrintTo(const Utf7Case &c, std::ostream *os)
{
    *os << c.name;
}

class Utf7LenientTest : public ::testing::TestWithParam<Utf7Case> {};

TEST_P(Utf7LenientTest, asciiOutsideARunIsItselfAndWritesBack)
{
    const Codec &utf7 = Codec::forEncoding(Encoding::Utf7);
    const QString expected = QString::fromUtf16(GetParam().text);
    const QByteArray bytes(GetParam().bytes);
    // Outside a base64 run, backslash, tilde and controls decode as themselves. A run with bad
    // bits, a lone '+' or a byte above 0x7F gives U+FFFD.
    EXPECT_EQ(utf7.decode(bytes), expected);
    const QByteArray written = utf7.encode(expected);
    EXPECT_FALSE(written.contains("+//0-")) << written.constData();
    EXPECT_EQ(utf7.decode(written), expected) << written.constData();
    for (qsizetype piece = 1; piece <= 5; ++piece)
        EXPECT_EQ(IcuConverter("UTF-7", nullptr).decode(bytes, piece), expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, Utf7LenientTest, ::testing::ValuesIn(utf7Cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(IcuConverterTest, writesBackslashAndTildeInBase64)
{
    // When writing, backslash and tilde go into base64 runs, even though reading accepts them
    // bare.
    EXPECT_EQ(Codec::forEncoding(Encoding::Utf7).encode(u"C:\\x~y"), QByteArray("C:+AFw-x+AH4-y"));
}

TEST(IcuConverterTest, aFailingConverterNamesTheFileAndWhatHappened)
{
    const QString path = QStringLiteral("/some where/文件.txt");
    try {
        // Creating a converter with an unknown name throws, and the error that escapes
        // namingFileInEncodingErrors names the path it was given.
        namingFileInEncodingErrors(path, []() { IcuConverter("no-such-converter", nullptr); });
        FAIL() << "no failure";
    } catch (const EEncodingError &failure) {
        EXPECT_EQ(failure.className(), QStringLiteral("EEncodingError"));
        EXPECT_EQ(failure.message(),
                  QStringLiteral("Cannot convert file \"/some where/文件.txt\" with "
                                 "no-such-converter: U_FILE_ACCESS_ERROR"));
        // The file first named stays.
        EXPECT_EQ(failure.inFile(QStringLiteral("other")).message(), failure.message());
    }
}

} // namespace
