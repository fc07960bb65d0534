// Reading a file with one codec: the mark, the decoding and the line split.
// Built once per encoding (TXTMERGE_FUZZ_ENCODING).

#include "FuzzSupport.h"

#include "merge/text/Codec.h"
#include "merge/text/Encoding.h"
#include "merge/text/LineList.h"
#include "tests/support/LoadFromFile.h"

#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

constexpr Encoding kEncoding = Encoding::TXTMERGE_FUZZ_ENCODING;

// One locale for each ANSI code page; the input's first byte picks one.
const char *const kLocales[] = {"en_US.UTF-8", "zh_CN.UTF-8", "zh_TW", "ja_JP", "ko_KR",
                                "th_TH",       "vi_VN",       "cs_CZ", "ru_RU", "el_GR",
                                "tr_TR",       "he_IL",       "ar_EG", "et_EE", "C"};

// Well-formed UTF-8 by the table of the Unicode standard, decoded; nothing
// for anything else.
std::optional<QString> referenceStrictUtf8(QByteArrayView bytes)
{
    QString text;
    qsizetype i = 0;
    const auto at = [&](qsizetype k) { return uchar(bytes[k]); };
    while (i < bytes.size()) {
        const uchar b = at(i);
        char32_t c = 0;
        int length = 0;
        uchar low = 0x80;
        uchar high = 0xBF;
        if (b < 0x80) {
            c = b;
            length = 1;
        } else if (b >= 0xC2 && b <= 0xDF) {
            c = b & 0x1F;
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            c = b & 0x0F;
            length = 3;
            low = b == 0xE0 ? 0xA0 : 0x80;
            high = b == 0xED ? 0x9F : 0xBF;
        } else if (b >= 0xF0 && b <= 0xF4) {
            c = b & 0x07;
            length = 4;
            low = b == 0xF0 ? 0x90 : 0x80;
            high = b == 0xF4 ? 0x8F : 0xBF;
        } else {
            return std::nullopt;
        }
        if (bytes.size() - i < length)
            return std::nullopt;
        for (int k = 1; k < length; ++k) {
            const uchar t = at(i + k);
            if (k == 1 ? (t < low || t > high) : (t & 0xC0) != 0x80)
                return std::nullopt;
            c = c << 6 | (t & 0x3F);
        }
        if (c >= 0x10000) {
            text += QChar(QChar::highSurrogate(c));
            text += QChar(QChar::lowSurrogate(c));
        } else {
            text += QChar(char16_t(c));
        }
        i += length;
    }
    return text;
}

bool isSingleByteCodePage(int codePage)
{
    return codePage == 874 || (codePage >= 1250 && codePage <= 1258) || codePage == 20127;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (kEncoding == Encoding::Ansi) {
        if (bytes.isEmpty())
            return 0;
        const size_t pick = uchar(bytes.front()) % std::size(kLocales);
        ::setenv("LC_ALL", kLocales[pick], 1);
        bytes = bytes.sliced(1);
    }
    const Codec &codec = Codec::forEncoding(kEncoding);

    // What reading a file does, step by step.
    QByteArrayView content = bytes;
    if (content.startsWith(codec.bom()))
        content = content.sliced(codec.bom().size());
    const QString text = codec.decode(content);
    LineList lines;
    splitIntoLines(text, lines);

    const QStringList expected = referenceLines(text);
    FUZZ_CHECK(lines.count() == expected.size());
    for (qsizetype i = 0; i < lines.count(); ++i) {
        FUZZ_CHECK(!hasLineBreakOrNul(lines[i]));
        FUZZ_CHECK(lines[i] == expected[i]);
    }

    // The file-reading path splits in place; it must give the same lines.
    LineList fromFile;
    fromFile.append(u"left over from before");
    LoadFromFile(fromFile, MemoryFile(bytes).path(), codec);
    FUZZ_CHECK(fromFile.count() == lines.count());
    for (qsizetype i = 0; i < lines.count(); ++i)
        FUZZ_CHECK(fromFile[i] == lines[i]);

    switch (kEncoding) {
    case Encoding::Unicode:
    case Encoding::UnicodeBigEndian: {
        // Every two bytes one unit, unchecked; an odd last byte dropped.
        FUZZ_CHECK(text.size() == content.size() / 2);
        const bool big = kEncoding == Encoding::UnicodeBigEndian;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const uchar first = uchar(content[2 * i]);
            const uchar second = uchar(content[2 * i + 1]);
            FUZZ_CHECK(text[i].unicode() == (big ? first << 8 | second : second << 8 | first));
        }
        break;
    }
    case Encoding::Utf8: {
        const std::optional<QString> reference = referenceStrictUtf8(content);
        FUZZ_CHECK(text == reference.value_or(QString()));
        break;
    }
    case Encoding::Ansi:
    case Encoding::Ascii:
    case Encoding::Utf7:
        // Never more units than bytes. The code pages give well-formed text;
        // UTF-7 passes a lone surrogate of a base64 run through, as UTF-16 does.
        FUZZ_CHECK(text.size() <= content.size());
        if (kEncoding != Encoding::Utf7)
            FUZZ_CHECK(!hasUnpairedSurrogate(text));
        if (isSingleByteCodePage(codec.codePage()))
            FUZZ_CHECK(text.size() == content.size());
        if (kEncoding == Encoding::Ascii) {
            for (qsizetype i = 0; i < text.size(); ++i) {
                const uchar b = uchar(content[i]);
                FUZZ_CHECK(text[i].unicode() == (b < 0x80 ? b : 0xFFFD));
            }
        }
        break;
    }
    return 0;
}
