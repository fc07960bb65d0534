// Writing text with each codec: any UTF-16 in, no crash; the mark first,
// every line followed by CR LF, and the text read back as it was written
// where the encoding can hold it.

#include "FuzzSupport.h"

#include "merge/disk/LineListFile.h"
#include "merge/text/Codec.h"
#include "merge/text/Encoding.h"
#include "merge/text/LineList.h"
#include "merge/text/TextEncoder.h"
#include "tests/support/LoadFromFile.h"

#include <cstdint>
#include <cstdlib>

namespace {

const char *const kLocales[] = {"en_US.UTF-8", "zh_CN.UTF-8", "zh_TW", "ja_JP", "ko_KR",
                                "th_TH",       "vi_VN",       "cs_CZ", "ru_RU", "el_GR",
                                "tr_TR",       "he_IL",       "ar_EG", "et_EE", "C"};

// The UTF-16 bytes of text, unit by unit.
QByteArray utf16Bytes(QStringView text, bool bigEndian)
{
    QByteArray out;
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    }
    return out;
}

// The text as the codec's own form of CR LF should give: without a line
// break of its own, each line ends where the encoded CR LF stands.
QByteArray encodedCrLf(Encoding encoding)
{
    switch (encoding) {
    case Encoding::Unicode:
        return QByteArray("\r\0\n\0", 4);
    case Encoding::UnicodeBigEndian:
        return QByteArray("\0\r\0\n", 4);
    default:
        return QByteArray("\r\n");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const auto encoding = Encoding(data[0] % 6);
    if (encoding == Encoding::Ansi)
        ::setenv("LC_ALL", kLocales[data[0] / 6 % std::size(kLocales)], 1);
    const Codec &codec = Codec::forEncoding(encoding);
    const QString text = unitsOf(QByteArrayView(data + 2, qsizetype(size - 2)));

    // Any text encodes; in two pieces it gives the bytes of the whole, even
    // where the cut falls inside a surrogate pair or a UTF-7 run.
    const QByteArray whole = codec.encode(text);
    const qsizetype cut = text.size() * data[1] / 255;
    {
        QByteArray pieces;
        TextEncoder encoder(codec);
        encoder.encode(QStringView(text).first(cut), pieces);
        encoder.encode(QStringView(text).sliced(cut), pieces);
        encoder.finish(pieces);
        FUZZ_CHECK(pieces == whole);
    }
    if (encoding == Encoding::Unicode || encoding == Encoding::UnicodeBigEndian)
        FUZZ_CHECK(whole == utf16Bytes(text, encoding == Encoding::UnicodeBigEndian));
    if (encoding == Encoding::Utf8)
        FUZZ_CHECK(whole == referenceUtf8(text));
    if (encoding == Encoding::Ascii) {
        // One byte per character: itself when it is ASCII, else "?".
        for (const char byte : whole)
            FUZZ_CHECK(uchar(byte) < 0x80);
    }

    // A file of the lines of the text.
    LineList lines;
    splitIntoLines(text, lines);
    const QString path = scratchFolder() + QStringLiteral("/out.txt");
    SaveToFile(lines, path, codec);
    const QByteArray file = readWholeFile(path);
    FUZZ_CHECK(file.startsWith(codec.bom()));
    const QByteArrayView body = QByteArrayView(file).sliced(codec.bom().size());
    const QByteArray crLf = encodedCrLf(encoding);
    if (lines.isEmpty())
        FUZZ_CHECK(body.isEmpty());
    else
        FUZZ_CHECK(body.endsWith(crLf));

    QByteArray expected;
    for (const QStringView line : lines) {
        switch (encoding) {
        case Encoding::Unicode:
        case Encoding::UnicodeBigEndian:
            expected += utf16Bytes(line, encoding == Encoding::UnicodeBigEndian);
            break;
        case Encoding::Utf8:
            expected += referenceUtf8(line);
            break;
        default:
            break;
        }
        expected += crLf;
    }
    if (encoding == Encoding::Unicode || encoding == Encoding::UnicodeBigEndian
        || encoding == Encoding::Utf8) {
        FUZZ_CHECK(body == expected);
    } else {
        // No code page puts CR or LF inside a character, and UTF-7 writes
        // them directly: the breaks are exactly the CR LF after each line.
        FUZZ_CHECK(body.count('\n') == lines.count());
        FUZZ_CHECK(body.count('\r') == lines.count());
        FUZZ_CHECK(body.count("\r\n") == lines.count());
    }

    // Read back, the lines are those written wherever the codec holds every
    // character: always for UTF-16, and for UTF-8 and UTF-7 when there is
    // no unpaired surrogate.
    const bool holdsAll = encoding == Encoding::Unicode || encoding == Encoding::UnicodeBigEndian
                          || ((encoding == Encoding::Utf8 || encoding == Encoding::Utf7)
                              && !hasUnpairedSurrogate(text));
    if (holdsAll) {
        LineList back;
        LoadFromFile(back, path, codec);
        FUZZ_CHECK(back.count() == lines.count());
        for (qsizetype i = 0; i < lines.count(); ++i)
            FUZZ_CHECK(back[i] == lines[i]);
        FUZZ_CHECK(codec.decode(whole) == text);
    }
    return 0;
}
