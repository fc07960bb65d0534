// Reading GBK and GB18030 in pieces: their table and ICU together give, cut
// anywhere, the text and the count of bytes that are not text of ICU's own
// converter reading the whole in one piece.

#include "FuzzSupport.h"

#include "merge/text/Codec.h"
#include "merge/text/IcuConverter.h"
#include "merge/text/TextDecoder.h"

#include <algorithm>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const int codePage = data[0] % 2 == 0 ? 936 : 54936;
    const qsizetype piece = 1 + data[1] % 64;
    const QByteArrayView bytes(data + 2, qsizetype(size - 2));

    IcuConverter icu(icuConverterName(codePage), "?");
    const QString expected = icu.decode(bytes);

    const Codec &codec = Codec::forCodePage(codePage);
    qsizetype invalidBytes = 0;
    FUZZ_CHECK(codec.decode(bytes, &invalidBytes) == expected);
    FUZZ_CHECK(invalidBytes == icu.replacedBytes());

    TextDecoder decoder(codec);
    QString text;
    for (qsizetype at = 0; at < bytes.size(); at += piece)
        decoder.decode(bytes.sliced(at, std::min(piece, bytes.size() - at)), text);
    FUZZ_CHECK(decoder.finish(text) == icu.replacedBytes());
    FUZZ_CHECK(text == expected);
    return 0;
}
