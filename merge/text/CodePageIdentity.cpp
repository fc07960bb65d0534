#include "merge/text/CodePageIdentity.h"

#include "merge/text/Codec.h"
#include "merge/text/TextDecoder.h"
#include "merge/text/TextEncoder.h"

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <mutex>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The codec's conversions, each kept open for all the bytes and pairs asked
// about: opening a converter for each of them cost more than the rest of
// making the table.
struct Conversions {
    TextDecoder decoder;
    TextEncoder encoder;
    QString text;
    QByteArray bytes;
};

bool comesBack(Conversions &conversions, QByteArrayView bytes)
{
    QString &text = conversions.text;
    text.resize(0);
    conversions.decoder.decode(bytes, text);
    conversions.decoder.finish(text);
    // One character: a lone unit, or a surrogate pair.
    if (text.isEmpty() || text.size() > 2 || (text.size() == 2 && !text.at(0).isHighSurrogate()))
        return false;
    QByteArray &encoded = conversions.bytes;
    encoded.resize(0);
    conversions.encoder.encode(text, encoded);
    conversions.encoder.finish(encoded);
    return encoded == bytes;
}

bool isLineBreakOrNul(std::uint8_t byte)
{
    return byte == '\r' || byte == '\n' || byte == 0;
}

} // namespace

CodePageIdentity::CodePageIdentity(const Codec &codec)
    : m_pairs(65536 / 64)
{
    Conversions conversions{TextDecoder(codec), TextEncoder(codec), {}, {}};
    for (int b = 0; b < 256; ++b) {
        const char byte = char(b);
        if (comesBack(conversions, QByteArrayView(&byte, 1)))
            m_kinds[b] = Single;
    }
    m_asciiIsItself = true;
    for (int b = 0; b < 128; ++b)
        m_asciiIsItself = m_asciiIsItself && m_kinds[b] == Single;
    for (int lead = 0x80; lead < 256; ++lead) {
        if (m_kinds[lead] == Single)
            continue;
        bool anyPair = false;
        for (int trail = 0; trail < 256; ++trail) {
            // A trail byte that could be read as a line break would let the
            // line splitter cut a character in two.
            if (isLineBreakOrNul(std::uint8_t(trail)))
                continue;
            const char pair[2] = {char(lead), char(trail)};
            if (comesBack(conversions, QByteArrayView(pair, 2))) {
                const unsigned index = unsigned(lead) << 8 | unsigned(trail);
                m_pairs[index / 64] |= std::uint64_t(1) << (index % 64);
                anyPair = true;
            }
        }
        if (anyPair)
            m_kinds[lead] = Lead;
    }
}

const CodePageIdentity *CodePageIdentity::forCodec(const Codec &codec)
{
    if (codec.encoding() != Encoding::Ansi && codec.encoding() != Encoding::Ascii)
        return nullptr;
    static std::mutex mutex;
    static std::map<int, std::unique_ptr<const CodePageIdentity>> tables;
    const std::lock_guard lock(mutex);
    std::unique_ptr<const CodePageIdentity> &table = tables[codec.codePage()];
    if (!table)
        table = std::make_unique<const CodePageIdentity>(codec);
    return table.get();
}

bool CodePageIdentity::roundTrips(QByteArrayView bytes) const
{
    const auto *p = reinterpret_cast<const std::uint8_t *>(bytes.data());
    const std::uint8_t *const end = p + bytes.size();
    while (p < end) {
        // Runs of ASCII are skipped many bytes at a time, but only looked for
        // where one starts: inside a run of double-byte characters the check
        // would cost more than it saves.
        if (*p < 0x80 && m_asciiIsItself) {
#if defined(__SSE2__)
            while (end - p >= 16) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
                if (_mm_movemask_epi8(v) != 0)
                    break;
                p += 16;
            }
#endif
            while (p < end && *p < 0x80)
                ++p;
            continue;
        }
        switch (m_kinds[*p]) {
        case Single:
            ++p;
            break;
        case Lead:
            if (end - p < 2 || !pairRoundTrips(p[0], p[1]))
                return false;
            p += 2;
            break;
        case Other:
            return false;
        }
    }
    return true;
}
