#pragma once

#include <QByteArrayView>

#include <array>
#include <cstdint>
#include <vector>

class Codec;

// Which bytes and byte pairs of a stateless code page (ASCII and the ANSI code
// pages) decode to characters that the same codec encodes back into the very
// same bytes. A file made only of those is its own output: the merge can copy
// it instead of converting it twice.
class CodePageIdentity {
public:
    // One table per code page, made on first use with the codec's own
    // conversions and kept for the whole run. Null for the codecs that are
    // not plain code pages (UTF-8, UTF-16, UTF-7).
    static const CodePageIdentity *forCodec(const Codec &codec);

    // True when every character of bytes comes back unchanged through
    // decoding and encoding; CR, LF and NUL are then single bytes.
    bool roundTrips(QByteArrayView bytes) const;

    explicit CodePageIdentity(const Codec &codec);

private:
    enum Kind : std::uint8_t { Other, Single, Lead };
    bool pairRoundTrips(std::uint8_t lead, std::uint8_t trail) const
    {
        const unsigned index = unsigned(lead) << 8 | trail;
        return (m_pairs[index / 64] >> (index % 64)) & 1;
    }

    std::array<Kind, 256> m_kinds{};
    std::vector<std::uint64_t> m_pairs;
    bool m_asciiIsItself = false;
};
