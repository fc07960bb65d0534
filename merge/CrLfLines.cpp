#include "merge/CrLfLines.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// One code unit as it lies in memory, read as a little-endian number: a
// big-endian CR (00 0D) reads as 0x0D00.
template<UnitLayout L> struct Units;

template<> struct Units<UnitLayout::Byte> {
    static constexpr qsizetype width = 1;
    static constexpr std::uint16_t cr = 0x0D, lf = 0x0A;
    static std::uint16_t at(const char *p, qsizetype i) { return std::uint8_t(p[i]); }
};

template<> struct Units<UnitLayout::Utf16Le> {
    static constexpr qsizetype width = 2;
    static constexpr std::uint16_t cr = 0x000D, lf = 0x000A;
    static std::uint16_t at(const char *p, qsizetype i)
    {
        return std::uint16_t(std::uint8_t(p[2 * i]) | std::uint8_t(p[2 * i + 1]) << 8);
    }
};

template<> struct Units<UnitLayout::Utf16Be> {
    static constexpr qsizetype width = 2;
    static constexpr std::uint16_t cr = 0x0D00, lf = 0x0A00;
    static std::uint16_t at(const char *p, qsizetype i)
    {
        return Units<UnitLayout::Utf16Le>::at(p, i);
    }
};

template<UnitLayout L> bool isBreakOrNul(std::uint16_t unit)
{
    return unit == Units<L>::cr || unit == Units<L>::lf || unit == 0;
}

// The index of the first unit at or after i that is CR, LF or NUL, or n.
template<UnitLayout L> qsizetype findBreak(const char *p, qsizetype i, qsizetype n)
{
#if defined(__SSE2__)
    constexpr qsizetype perVector = 16 / Units<L>::width;
    const __m128i zero = _mm_setzero_si128();
    if constexpr (L == UnitLayout::Byte) {
        const __m128i cr = _mm_set1_epi8(0x0D), lf = _mm_set1_epi8(0x0A);
        for (; i + perVector <= n; i += perVector) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
            const __m128i hit =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)),
                             _mm_cmpeq_epi8(v, zero));
            const unsigned mask = unsigned(_mm_movemask_epi8(hit));
            if (mask)
                return i + std::countr_zero(mask);
        }
    } else {
        const __m128i cr = _mm_set1_epi16(short(Units<L>::cr));
        const __m128i lf = _mm_set1_epi16(short(Units<L>::lf));
        for (; i + perVector <= n; i += perVector) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 2 * i));
            const __m128i hit =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, cr), _mm_cmpeq_epi16(v, lf)),
                             _mm_cmpeq_epi16(v, zero));
            const unsigned mask = unsigned(_mm_movemask_epi8(hit));
            if (mask)
                return i + std::countr_zero(mask) / 2;
        }
    }
#endif
    for (; i < n; ++i) {
        if (isBreakOrNul<L>(Units<L>::at(p, i)))
            return i;
    }
    return n;
}

#if defined(__SSE2__)
// Bit k of each mask tells whether unit k of the 64 units at p is CR, LF or
// NUL.
template<UnitLayout L>
void blockMasks(const char *p, std::uint64_t &cr, std::uint64_t &lf, std::uint64_t &nul)
{
    cr = lf = nul = 0;
    const __m128i zero = _mm_setzero_si128();
    for (int k = 0; k < 4; ++k) {
        unsigned crBits, lfBits, nulBits;
        if constexpr (L == UnitLayout::Byte) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * k));
            crBits = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(0x0D))));
            lfBits = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(0x0A))));
            nulBits = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)));
        } else {
            // A unit compares to 0xFFFF; packing two vectors of results gives
            // one byte, so one mask bit, per unit.
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 32 * k));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 32 * k + 16));
            const __m128i crUnit = _mm_set1_epi16(short(Units<L>::cr));
            const __m128i lfUnit = _mm_set1_epi16(short(Units<L>::lf));
            crBits = unsigned(_mm_movemask_epi8(
                _mm_packs_epi16(_mm_cmpeq_epi16(a, crUnit), _mm_cmpeq_epi16(b, crUnit))));
            lfBits = unsigned(_mm_movemask_epi8(
                _mm_packs_epi16(_mm_cmpeq_epi16(a, lfUnit), _mm_cmpeq_epi16(b, lfUnit))));
            nulBits = unsigned(_mm_movemask_epi8(
                _mm_packs_epi16(_mm_cmpeq_epi16(a, zero), _mm_cmpeq_epi16(b, zero))));
        }
        cr |= std::uint64_t(crBits) << (16 * k);
        lf |= std::uint64_t(lfBits) << (16 * k);
        nul |= std::uint64_t(nulBits) << (16 * k);
    }
}

// The length of the longest run of whole 64-unit blocks from the start in
// which every CR is followed by LF, every LF follows a CR, and no NUL occurs:
// text that already is what the output needs, found without stopping at
// every line.
template<UnitLayout L> qsizetype cleanPrefix(const char *p, qsizetype n)
{
    qsizetype clean = 0;
    std::uint64_t carry = 0;
    for (qsizetype i = 0; i + 64 <= n; i += 64) {
        std::uint64_t cr, lf, nul;
        blockMasks<L>(p + i * Units<L>::width, cr, lf, nul);
        if (nul != 0 || lf != ((cr << 1) | carry))
            break;
        carry = cr >> 63;
        if (!carry)
            clean = i + 64;
    }
    return clean;
}
#endif

template<UnitLayout L>
void forEachPiece(QByteArrayView text, const std::function<void(QByteArrayView)> &sink)
{
    constexpr qsizetype w = Units<L>::width;
    static const char crLfBytes[3][4] = {{'\r', '\n'}, {'\r', 0, '\n', 0}, {0, '\r', 0, '\n'}};
    const QByteArrayView crLf(crLfBytes[int(L)], 2 * w);
    const QByteArrayView lf = crLf.sliced(w);
    const char *p = text.data();
    const qsizetype n = text.size() / w;
    // [pieceStart, i) is passed on unchanged once something must be added or
    // left out; lineStart is where the current line began.
    qsizetype pieceStart = 0;
    qsizetype lineStart = 0;
#if defined(__SSE2__)
    // Past a clean beginning, go on from the start of the line it ends in.
    lineStart = cleanPrefix<L>(p, n);
    while (lineStart > 0 && Units<L>::at(p, lineStart - 1) != Units<L>::lf)
        --lineStart;
#endif
    const auto flush = [&](qsizetype end) {
        if (end > pieceStart)
            sink(QByteArrayView(p + pieceStart * w, (end - pieceStart) * w));
    };
    for (;;) {
        const qsizetype i = findBreak<L>(p, lineStart, n);
        if (i == n) {
            flush(n);
            if (lineStart < n)
                sink(crLf);
            return;
        }
        const std::uint16_t unit = Units<L>::at(p, i);
        if (unit == 0) {
            // The first NUL ends the text; a line it cuts short still counts.
            flush(i);
            if (i > lineStart)
                sink(crLf);
            return;
        }
        if (unit == Units<L>::cr) {
            if (i + 1 < n && Units<L>::at(p, i + 1) == Units<L>::lf) {
                lineStart = i + 2;
                continue;
            }
            flush(i + 1);
            sink(lf);
        } else {
            flush(i);
            sink(crLf);
        }
        pieceStart = lineStart = i + 1;
    }
}

} // namespace

void forEachCrLfPiece(QByteArrayView text, UnitLayout layout,
                      const std::function<void(QByteArrayView)> &sink)
{
    switch (layout) {
    case UnitLayout::Byte:
        forEachPiece<UnitLayout::Byte>(text, sink);
        return;
    case UnitLayout::Utf16Le:
        forEachPiece<UnitLayout::Utf16Le>(text, sink);
        return;
    case UnitLayout::Utf16Be:
        forEachPiece<UnitLayout::Utf16Be>(text, sink);
        return;
    }
}
