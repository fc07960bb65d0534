#include "merge/text/Codec.h"
#include "merge/text/IcuConverter.h"
#include "merge/text/TextDecoder.h"
#include "support/QtPrinters.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ios>
#include <ostream>
#include <random>
#include <string>

namespace {

struct Decoded {
    QString text;
    qsizetype invalidBytes = 0;
    bool operator==(const Decoded &) const = default;
};

void PrintTo(const Decoded &decoded, std::ostream *out)
{
    *out << decoded.text.toStdString() << " (" << decoded.invalidBytes << " bytes not text)";
}

Decoded whole(const Codec &codec, QByteArrayView bytes)
{
    Decoded decoded;
    decoded.text = codec.decode(bytes, &decoded.invalidBytes);
    return decoded;
}

// The text of bytes fed in pieces of piece bytes, the first of them first
// bytes long.
Decoded inPieces(const Codec &codec, QByteArrayView bytes, qsizetype first, qsizetype piece)
{
    TextDecoder decoder(codec);
    Decoded decoded;
    decoder.decode(bytes.first(std::min(first, bytes.size())), decoded.text);
    for (qsizetype at = first; at < bytes.size(); at += piece)
        decoder.decode(bytes.sliced(at, std::min(piece, bytes.size() - at)), decoded.text);
    decoded.invalidBytes = decoder.finish(decoded.text);
    return decoded;
}

// Every codec's bytes, cut at every place by pieces of every size up to a
// little more than the longest sequence, give the text of the whole, and
// count as many bytes that are not text: cut
// sequences of code pages, of UTF-8 and of UTF-16 surrogate pairs, UTF-7's
// base64 runs, and bytes that do not decode, at a piece's edge.
TEST(TextDecoderTest, piecesOfEverySizeGiveTheTextOfTheWhole)
{
    const QString text = QStringLiteral("中文 line\r\n€ 😀 é ~\\ 1+1=2 +-x 汉字😀\n");
    struct Case {
        const char *name;
        const Codec &codec;
        QByteArray extra; // bytes that do not decode, or more text
    };
    const Case cases[] = {
        {"UTF-8", Codec::forEncoding(Encoding::Utf8), ""},
        {"UTF-8 cut", Codec::forEncoding(Encoding::Utf8), "ab\xE4\xB8"},
        {"UTF-8 not well-formed", Codec::forEncoding(Encoding::Utf8), "\xC0\xAF z"},
        {"UTF-8 lone continuation", Codec::forEncoding(Encoding::Utf8), "a\x80 z"},
        {"UTF-16LE", Codec::forEncoding(Encoding::Unicode), "\x3D"},
        {"UTF-16BE", Codec::forEncoding(Encoding::UnicodeBigEndian), "\xD8\x3D\x00"},
        {"ASCII", Codec::forEncoding(Encoding::Ascii), "\x80\xFFok"},
        {"UTF-7", Codec::forEncoding(Encoding::Utf7), "+ZeU-+ZeU~\\+AAA"},
        {"GBK", Codec::forCodePage(936), "\x81\x30\xD6"},
        {"GB18030", Codec::forCodePage(54936), "\x81\x30\x81\x30\x81"},
        {"Big5", Codec::forCodePage(950), "\xA4\x40\xA4"},
        {"Shift-JIS", Codec::forCodePage(932), "\x82\xA0\x82"},
        {"EUC-KR", Codec::forCodePage(949), "\xB0\xA1\xB0"},
        {"windows-1252", Codec::forCodePage(1252), "\x81\x8D"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = c.codec.encode(text) + c.extra;
        const Decoded all = whole(c.codec, bytes);
        for (qsizetype piece = 1; piece <= 6; ++piece) {
            for (qsizetype first = 0; first <= piece; ++first) {
                ASSERT_EQ(inPieces(c.codec, bytes, first, piece), all)
                    << "pieces of " << piece << " after " << first;
            }
        }
        EXPECT_EQ(inPieces(c.codec, bytes, 0, bytes.size()), all);
    }
}

// A code page counts each byte it could not read, as UTF-8 does, so that
// a file read in one can be named for them; text it reads counts none.
TEST(TextDecoderTest, codePagesCountTheBytesThatAreNotText)
{
    struct Case {
        const char *name;
        const Codec &codec;
        QByteArray bytes;
        qsizetype invalidBytes;
    };
    const Case cases[] = {
        {"GBK text", Codec::forCodePage(936), "\xD6\xD0\xCE\xC4 ok", 0},
        {"GBK, a cut last character", Codec::forCodePage(936), "\xD6\xD0\xCE", 1},
        {"GBK, a lead byte before a space", Codec::forCodePage(936), "\xD6 \xD6\xD0", 1},
        {"Big5, a lead byte before a space", Codec::forCodePage(950), "\xA4\x40\xA4 ", 1},
        {"Shift-JIS, two bytes outside", Codec::forCodePage(932), "\x82\xA0\xA0\xFD", 2},
        {"UTF-7, a character as itself", Codec::forEncoding(Encoding::Utf7), "a~\\b", 0},
        {"ASCII, bytes above 127", Codec::forEncoding(Encoding::Ascii), "\x80\xFFok", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(whole(c.codec, c.bytes).invalidBytes, c.invalidBytes);
    }
}

// A decoder is fresh after finish: the next text starts anew.
TEST(TextDecoderTest, finishLeavesTheDecoderFresh)
{
    for (const Encoding encoding : {Encoding::Utf8, Encoding::Unicode, Encoding::Utf7}) {
        const Codec &codec = Codec::forEncoding(encoding);
        SCOPED_TRACE(codec.displayName().toStdString());
        TextDecoder decoder(codec);
        QString text;
        decoder.decode(codec.encode(u"ab😀").chopped(1), text);
        decoder.finish(text);
        QString next;
        decoder.decode(codec.encode(u"中文"), next);
        EXPECT_EQ(decoder.finish(next), 0);
        EXPECT_EQ(next, u"中文");
    }
}

// ICU's own reading of bytes in a code page, in one piece: what GBK's and
// GB18030's table decoding must give.
Decoded icuReading(int codePage, QByteArrayView bytes)
{
    IcuConverter converter(icuConverterName(codePage), "?");
    Decoded decoded;
    decoded.text = converter.decode(bytes);
    decoded.invalidBytes = converter.replacedBytes();
    return decoded;
}

// Bytes that look like GBK and GB18030 at their worst: ASCII, lead and trail
// bytes, the digits of four-byte sequences, and the bytes no sequence has.
QByteArray gbkLikeBytes(std::uint32_t seed, qsizetype size)
{
    std::mt19937 random(seed);
    const auto pick = [&](int low, int high) {
        return char(std::uniform_int_distribution<int>(low, high)(random));
    };
    QByteArray bytes;
    while (bytes.size() < size) {
        switch (std::uniform_int_distribution<int>(0, 7)(random)) {
        case 0:
            bytes += pick(0x00, 0x7F);
            break;
        case 1:
            bytes += pick(0x30, 0x39);
            break;
        case 2:
            bytes += QByteArrayView("\x7F\x80\xFF\n\r").at(random() % 5);
            break;
        case 3:
            bytes += pick(0x81, 0xFE);
            bytes += pick(0x30, 0x39);
            bytes += pick(0x81, 0xFE);
            bytes += pick(0x30, 0x39);
            break;
        default:
            bytes += pick(0x81, 0xFE);
            bytes += pick(0x40, 0xFE);
            break;
        }
    }
    return bytes;
}

// GBK and GB18030 are read by a table of their own where ICU would read a
// character of one or two bytes, and by ICU everywhere else: cut at every
// place, and in pieces of the sizes below, the text and the count of bytes
// that are not text are ICU's, on real text with its four-byte and
// unmappable characters, on bytes that are not text at a piece's edge, and
// on bytes drawn at random.
TEST(TextDecoderTest, gbkAndGb18030ReadAsIcuReadsThem)
{
    const QString text = QStringLiteral("中文 line\r\n€ 😀 é ~\\ 1+1=2 汉字𠀀ᠠ༄\n"
                                        "The quick brown fox, 一只敏捷的狐狸。\r\n");
    struct Case {
        const char *name;
        QByteArray bytes; // after the text in the code page
    };
    const Case cases[] = {
        {"text", ""},
        {"a cut pair", "\xD6"},
        {"a cut four-byte sequence", "\x81\x30\x81"},
        {"a lead before ASCII", "\xD6 a\xD6\x0A\xD6\x30z"},
        {"trails that are none", "\xD6\x7F\xD6\xFF\xD6\x80"},
        {"bytes no sequence begins with", "\x80\xFF\x80\xD6\xD0"},
        {"four-byte sequences", "\x81\x30\x81\x30\x95\x32\x82\x36\xE3\x32\x9A\x33\x84\x31\xA4\x39"},
        {"a pair ICU has no character for", "\xA2\xA0\xA1\x40\xFE\xFE"},
        {"random", gbkLikeBytes(1, 700)},
        {"random too", gbkLikeBytes(2, 700)},
    };
    const qsizetype pieceSizes[] = {1, 2, 3, 4, 5, 7, 16, 63};
    for (const int codePage : {936, 54936}) {
        const Codec &codec = Codec::forCodePage(codePage);
        const QByteArray start = codec.encode(text);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in " + codec.displayName().toStdString());
            const QByteArray bytes = start + c.bytes;
            const Decoded icu = icuReading(codePage, bytes);
            ASSERT_EQ(whole(codec, bytes), icu);
            for (qsizetype cut = 0; cut <= bytes.size(); ++cut)
                ASSERT_EQ(inPieces(codec, bytes, cut, bytes.size()), icu) << "cut at " << cut;
            for (const qsizetype piece : pieceSizes) {
                for (qsizetype first = 0; first < piece; ++first) {
                    ASSERT_EQ(inPieces(codec, bytes, first, piece), icu)
                        << "pieces of " << piece << " after " << first;
                }
            }
        }
    }
}

// Every pair of bytes from a lead byte on, alone and between others, is
// read as ICU reads it: the table holds exactly ICU's characters.
TEST(TextDecoderTest, gbkAndGb18030ReadEveryPairAsIcuDoes)
{
    for (const int codePage : {936, 54936}) {
        const Codec &codec = Codec::forCodePage(codePage);
        SCOPED_TRACE(codec.displayName().toStdString());
        IcuConverter icu(icuConverterName(codePage), "?");
        TextDecoder decoder(codec);
        for (int lead = 0x80; lead <= 0xFF; ++lead) {
            for (int trail = 0; trail <= 0xFF; ++trail) {
                const char pair[] = {'a', char(lead), char(trail), char(lead), char(trail), 'z'};
                const QByteArrayView bytes(pair, sizeof pair);
                const qsizetype before = icu.replacedBytes();
                Decoded expected;
                expected.text = icu.decode(bytes);
                expected.invalidBytes = icu.replacedBytes() - before;
                Decoded decoded;
                decoder.decode(bytes, decoded.text);
                decoded.invalidBytes = decoder.finish(decoded.text);
                ASSERT_EQ(decoded, expected) << std::hex << lead << " " << trail;
            }
        }
    }
}

} // namespace
