// Converting with ICU in pieces: cut anywhere, the code-page codecs and UTF-7
// give what converting the whole in one piece gives, reading and writing.

#include "FuzzSupport.h"

#include "merge/text/Codec.h"
#include "merge/text/IcuConverter.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace {

struct Converter {
    const char *name;
    const char *substitute;
};

Converter converterFor(uint8_t pick)
{
    static const int codePages[] = {936,  950,  932,  949,  874,  1250, 1251,
                                    1252, 1253, 1254, 1255, 1256, 1257, 1258};
    constexpr int kOthers = 2;
    const int i = pick % (kOthers + int(std::size(codePages)));
    if (i == 0)
        return {"UTF-7", nullptr};
    if (i == 1)
        return {"US-ASCII", "?"};
    return {icuConverterName(codePages[i - kOthers]), "?"};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3)
        return 0;
    const Converter c = converterFor(data[0]);
    const qsizetype piece = 1 + data[1] % 32;
    const qsizetype cutEvery = 1 + data[2] % 16;
    const QByteArrayView rest(data + 3, qsizetype(size - 3));

    const QString whole = IcuConverter(c.name, c.substitute).decode(rest);
    FUZZ_CHECK(IcuConverter(c.name, c.substitute).decode(rest, piece) == whole);

    const QString text = unitsOf(rest);
    QByteArray expected;
    IcuConverter(c.name, c.substitute).encode(text, expected, true);
    // The text handed over in many short texts, each in pieces of its own.
    IcuConverter converter(c.name, c.substitute);
    QByteArray bytes;
    for (qsizetype at = 0; at < text.size(); at += cutEvery)
        converter.encode(QStringView(text).sliced(at).first(std::min(cutEvery, text.size() - at)),
                         bytes, false, piece);
    converter.encode(QStringView(), bytes, true, piece);
    FUZZ_CHECK(bytes == expected);
    return 0;
}
