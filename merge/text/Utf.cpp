#include "merge/text/Utf.h"

#include "merge/text/AsciiRun.h"
#include <QtEndian>

#include <cstdint>
#include <cstring>
#include <utility>

namespace {

bool isContinuation(uchar byte)
{
    return (byte & 0xC0) == 0x80;
}

// The range the second byte of a sequence led by lead must be in: E0 and F0
// exclude overlong forms (E0 80, F0 80 to F0 8F), ED the surrogates
// (ED A0 to ED BF), F4 everything above U+10FFFF (F4 90 on).
uchar secondLow(uchar lead)
{
    return lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
}

uchar secondHigh(uchar lead)
{
    return lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
}

// The bytes from s that one U+FFFD stands for, where s does not begin a
// well-formed sequence: the longest start of one, or the one byte that no
// sequence can begin with (Unicode Standard, chapter 3, "U+FFFD
// Substitution of Maximal Subparts"; ICU does the same). Where it does, the
// whole sequence.
qsizetype maximalSubpart(const uchar *s, const uchar *end)
{
    const uchar lead = *s;
    if (lead < 0xC2 || lead > 0xF4 || end - s < 2 || s[1] < secondLow(lead)
        || s[1] > secondHigh(lead))
        return 1;
    const qsizetype length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    qsizetype valid = 2;
    while (valid < length && valid < end - s && isContinuation(s[valid]))
        ++valid;
    return valid;
}

// Eight UTF-16 units, all below 0x80.
bool allAsciiUnits8(const char16_t *units)
{
    std::uint64_t first;
    std::uint64_t second;
    std::memcpy(&first, units, 8);
    std::memcpy(&second, units + 4, 8);
    return ((first | second) & 0xFF80FF80FF80FF80ULL) == 0;
}

char *growBy(QByteArray &out, qsizetype extra)
{
    const qsizetype oldSize = out.size();
    out.resize(oldSize + extra);
    return out.data() + oldSize;
}

// Where decoding stopped: the next byte to read and the next unit to write.
struct Decoded {
    const uchar *source;
    char16_t *target;
};

// Decodes from s to end, or to the first sequence that is not well-formed.
// The loop over well-formed text has nothing else to do, and is kept out of
// line: inlined into its caller it takes about 1.5% more instructions.
Q_NEVER_INLINE Decoded decodeWellFormed(const uchar *s, const uchar *const end, char16_t *d)
{
    while (s < end) {
        const uchar lead = *s;
        if (lead < 0x80) {
            widenAsciiRun(s, end, d);
            continue;
        }
        if (lead < 0xC2)
            break;
        if (lead < 0xE0) {
            if (end - s < 2 || !isContinuation(s[1]))
                break;
            *d++ = char16_t(((lead & 0x1F) << 6) | (s[1] & 0x3F));
            s += 2;
        } else if (lead < 0xF0) {
            // E0 needs A0..BF (no overlong forms), ED needs 80..9F (no surrogates).
            const uchar low = lead == 0xE0 ? 0xA0 : 0x80;
            const uchar high = lead == 0xED ? 0x9F : 0xBF;
            if (end - s < 3 || s[1] < low || s[1] > high || !isContinuation(s[2]))
                break;
            *d++ = char16_t(((lead & 0x0F) << 12) | ((s[1] & 0x3F) << 6) | (s[2] & 0x3F));
            s += 3;
        } else if (lead < 0xF5) {
            // F0 needs 90..BF (no overlong forms), F4 needs 80..8F (nothing above U+10FFFF).
            const uchar low = lead == 0xF0 ? 0x90 : 0x80;
            const uchar high = lead == 0xF4 ? 0x8F : 0xBF;
            if (end - s < 4 || s[1] < low || s[1] > high || !isContinuation(s[2])
                || !isContinuation(s[3]))
                break;
            const char32_t codePoint = ((lead & 0x07) << 18) | ((s[1] & 0x3F) << 12)
                                       | ((s[2] & 0x3F) << 6) | (s[3] & 0x3F);
            *d++ = char16_t(0xD7C0 + (codePoint >> 10));
            *d++ = char16_t(0xDC00 | (codePoint & 0x3FF));
            s += 4;
        } else {
            break;
        }
    }
    return {s, d};
}

} // namespace

QString decodeUtf8(QByteArrayView bytes, qsizetype *invalidBytes)
{
    // A UTF-8 sequence never gives more UTF-16 code units than it has bytes,
    // and a replaced subpart has at least one byte.
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t *const begin = reinterpret_cast<char16_t *>(text.data());
    const auto *const end = reinterpret_cast<const uchar *>(bytes.data()) + bytes.size();
    Decoded at{reinterpret_cast<const uchar *>(bytes.data()), begin};
    qsizetype invalid = 0;
    for (;;) {
        at = decodeWellFormed(at.source, end, at.target);
        if (at.source == end)
            break;
        const qsizetype length = maximalSubpart(at.source, end);
        *at.target++ = 0xFFFD;
        at.source += length;
        invalid += length;
    }
    if (invalidBytes)
        *invalidBytes = invalid;
    text.resize(at.target - begin);
    // Text of mostly multi-byte characters leaves much of the buffer unused.
    if (text.capacity() - text.size() > text.size() / 4)
        text.squeeze();
    return text;
}

namespace {

// The census of bytes added to census; with atEnd, a cut sequence at the end
// is one, else counting stops before it. Returns the bytes counted.
qsizetype countUtf8(Utf8Census &census, QByteArrayView bytes, qsizetype mostIllFormed, bool atEnd)
{
    const auto *const begin = reinterpret_cast<const uchar *>(bytes.data());
    const uchar *s = begin;
    const uchar *const end = s + bytes.size();
    while (s < end) {
        const uchar lead = *s;
        if (lead < 0x80) {
            ++s;
            continue;
        }
        const qsizetype length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        const qsizetype subpart = maximalSubpart(s, end);
        if (lead >= 0xC2 && lead <= 0xF4 && subpart == length) {
            ++census.multiByte;
            census.threeOrFourBytes += length > 2;
            s += length;
            continue;
        }
        if (s + subpart == end && subpart < length) {
            if (!atEnd)
                break;
            if (lead >= 0xC2 && lead <= 0xF4) {
                census.cutAtEnd = true;
                break;
            }
        }
        if (++census.illFormed > mostIllFormed)
            break;
        s += subpart;
    }
    return s - begin;
}

} // namespace

qsizetype utf8CutAt(QByteArrayView bytes)
{
    // A sequence is at most four bytes, so a lead further back is complete
    // or wrong either way.
    for (qsizetype j = bytes.size() - 1; j >= 0 && j >= bytes.size() - 3; --j) {
        const auto b = uchar(bytes[j]);
        if ((b & 0xC0) == 0x80)
            continue; // 10______ continues a sequence
        // 110_____, 1110____ and 11110___ lead two, three and four bytes.
        const qsizetype length = b >= 0xF8 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        return bytes.size() - j < length ? j : bytes.size();
    }
    return bytes.size();
}

Utf8Census utf8Census(QByteArrayView bytes, qsizetype mostIllFormed)
{
    Utf8Census census;
    countUtf8(census, bytes, mostIllFormed, true);
    return census;
}

qsizetype addToUtf8Census(Utf8Census &census, QByteArrayView bytes, qsizetype mostIllFormed)
{
    return countUtf8(census, bytes, mostIllFormed, false);
}

void appendUtf8(QStringView text, QByteArray &out, char16_t &pendingHigh)
{
    const qsizetype oldSize = out.size();
    // Every UTF-16 code unit gives at most three bytes; a held high surrogate
    // and its partner give four.
    char *const start = growBy(out, 3 * (text.size() + 1));
    auto *d = reinterpret_cast<uchar *>(start);
    const char16_t *s = text.utf16();
    const char16_t *const end = s + text.size();
    const auto putReplacement = [&d]() {
        *d++ = 0xEF;
        *d++ = 0xBF;
        *d++ = 0xBD;
    };
    const auto putPair = [&d](char16_t high, char16_t low) {
        const char32_t codePoint = QChar::surrogateToUcs4(high, low);
        *d++ = uchar(0xF0 | (codePoint >> 18));
        *d++ = uchar(0x80 | ((codePoint >> 12) & 0x3F));
        *d++ = uchar(0x80 | ((codePoint >> 6) & 0x3F));
        *d++ = uchar(0x80 | (codePoint & 0x3F));
    };

    if (pendingHigh && s < end) {
        const char16_t high = std::exchange(pendingHigh, 0);
        if (QChar::isLowSurrogate(*s))
            putPair(high, *s++);
        else
            putReplacement();
    }
    while (s < end) {
        const char16_t unit = *s++;
        if (unit < 0x80) {
            *d++ = uchar(unit);
            // ASCII comes in runs: Latin words and numbers, line breaks.
            while (end - s >= 8 && allAsciiUnits8(s)) {
                for (int i = 0; i < 8; ++i)
                    d[i] = uchar(s[i]);
                s += 8;
                d += 8;
            }
            while (s < end && *s < 0x80)
                *d++ = uchar(*s++);
        } else if (unit < 0x800) {
            *d++ = uchar(0xC0 | (unit >> 6));
            *d++ = uchar(0x80 | (unit & 0x3F));
        } else if (!QChar::isSurrogate(unit)) {
            // One store of four bytes, the fourth overwritten next: the
            // room asked for above is three bytes a unit and three more.
            const std::uint32_t bytes = (0xE0u | (unit >> 12)) | (0x80u | ((unit >> 6) & 0x3F)) << 8
                                        | (0x80u | (unit & 0x3F)) << 16;
            const std::uint32_t little = qToLittleEndian(bytes);
            std::memcpy(d, &little, 4);
            d += 3;
        } else if (!QChar::isHighSurrogate(unit)) {
            putReplacement();
        } else if (s == end) {
            pendingHigh = unit;
        } else if (QChar::isLowSurrogate(*s)) {
            putPair(unit, *s++);
        } else {
            putReplacement();
        }
    }
    out.resize(oldSize + (reinterpret_cast<char *>(d) - start));
}

void finishUtf8(QByteArray &out, char16_t &pendingHigh)
{
    if (pendingHigh) {
        out.append("\xEF\xBF\xBD", 3);
        pendingHigh = 0;
    }
}

QString decodeUtf16(QByteArrayView bytes, bool bigEndian)
{
    const qsizetype units = bytes.size() / 2;
    // An empty view may have no data at all, which the copy must not see.
    if (units == 0)
        return QString();
    QString text(units, Qt::Uninitialized);
    if (bigEndian)
        qFromBigEndian<quint16>(bytes.data(), units, text.data());
    else
        qFromLittleEndian<quint16>(bytes.data(), units, text.data());
    return text;
}

void appendUtf16(QStringView text, QByteArray &out, bool bigEndian)
{
    char *d = growBy(out, 2 * text.size());
    if (bigEndian)
        qToBigEndian<quint16>(text.utf16(), text.size(), d);
    else
        qToLittleEndian<quint16>(text.utf16(), text.size(), d);
}
