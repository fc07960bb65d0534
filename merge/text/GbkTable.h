#pragma once

#include <QtGlobal>

#include <array>

// The characters that GBK (windows-936) and GB18030 spell in one or two
// bytes, as ICU's converter for each reads them, so that the bulk of a
// Chinese text is decoded by a table lookup instead of through ICU. The
// table is made from the converter itself, one pair at a time, so it agrees
// with ICU by construction; everything it does not hold (GB18030's four-byte
// sequences, bytes that are not text, a character cut by a piece's end, a
// pair ICU reads otherwise than as one character) is left to ICU, which
// replaces and counts what is not text by its own rules. Used by
// TextDecoder.
class GbkTable {
public:
    // The table of an ICU converter name, made on first use and kept for
    // the whole run: "windows-936" and "gb18030" have one, any other name
    // gives nullptr.
    static const GbkTable *forConverter(const char *icuName);

    // Where decoding stopped: the next byte to read and the next unit to
    // write.
    struct Decoded {
        const uchar *source;
        char16_t *target;
    };
    // Decodes from s on while the bytes are ASCII or a pair the table holds,
    // writing at most one unit per byte from d; stops at end, or at the
    // first byte that begins anything else (a lead byte as the last byte
    // included), which ICU is to read. Decoding from a byte where ICU has
    // nothing pending gives what ICU gives from there.
    Decoded decode(const uchar *s, const uchar *end, char16_t *d) const;

    explicit GbkTable(const char *icuName);

private:
    // Leads 80..FF by every trail byte; 0 where the pair is not one
    // character of the table. Whole rows of 256 make the lookup one index
    // with no range checks: the trails below 40 (GB18030's four-byte
    // sequences among them), the unused lead 80 and trail FF are empty.
    std::array<char16_t, 128 * 256> m_pairs{};
    // Both converters read 00..7F as ASCII; were one not to, ICU reads them.
    bool m_asciiIsItself = false;
};
