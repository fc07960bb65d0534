#include "merge/text/Codec.h"
#include "merge/text/TextDecoder.h"
#include "support/QtPrinters.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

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

} // namespace
