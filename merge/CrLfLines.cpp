#include "merge/CrLfLines.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TXTMERGE_HAVE_X86_SCANS 1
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

// Bit k of each mask tells whether unit k of a block of 64 is CR, LF or NUL.
struct BlockMasks {
    std::uint64_t cr, lf, nul;
};

// Masks are found for this many blocks at a time, so that the processor-
// specific code is called once per 4,096 units, not once per block.
constexpr qsizetype kBlocksPerBatch = 64;

template<UnitLayout L> void scalarMasks(const char *p, qsizetype units, BlockMasks &masks)
{
    masks = {0, 0, 0};
    for (qsizetype k = 0; k < units; ++k) {
        const std::uint16_t unit = Units<L>::at(p, k);
        const std::uint64_t bit = std::uint64_t(1) << k;
        if (unit == Units<L>::cr)
            masks.cr |= bit;
        else if (unit == Units<L>::lf)
            masks.lf |= bit;
        else if (unit == 0)
            masks.nul |= bit;
    }
}

template<UnitLayout L> void scalarBatch(const char *p, qsizetype blocks, BlockMasks *masks)
{
    for (qsizetype b = 0; b < blocks; ++b)
        scalarMasks<L>(p + 64 * b * Units<L>::width, 64, masks[b]);
}

#if defined(TXTMERGE_HAVE_X86_SCANS)

template<UnitLayout L>
__attribute__((target("sse2"))) void sse2Batch(const char *p, qsizetype blocks, BlockMasks *masks)
{
    const __m128i zero = _mm_setzero_si128();
    for (qsizetype b = 0; b < blocks; ++b, p += 64 * Units<L>::width) {
        BlockMasks m{0, 0, 0};
        for (int k = 0; k < 4; ++k) {
            unsigned cr, lf, nul;
            if constexpr (L == UnitLayout::Byte) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * k));
                cr = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(0x0D))));
                lf = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(0x0A))));
                nul = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)));
            } else {
                // A unit compares to 0xFFFF; packing two vectors of results
                // gives one byte, so one mask bit, per unit.
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 32 * k));
                const __m128i c =
                    _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 32 * k + 16));
                const __m128i crUnit = _mm_set1_epi16(short(Units<L>::cr));
                const __m128i lfUnit = _mm_set1_epi16(short(Units<L>::lf));
                cr = unsigned(_mm_movemask_epi8(
                    _mm_packs_epi16(_mm_cmpeq_epi16(a, crUnit), _mm_cmpeq_epi16(c, crUnit))));
                lf = unsigned(_mm_movemask_epi8(
                    _mm_packs_epi16(_mm_cmpeq_epi16(a, lfUnit), _mm_cmpeq_epi16(c, lfUnit))));
                nul = unsigned(_mm_movemask_epi8(
                    _mm_packs_epi16(_mm_cmpeq_epi16(a, zero), _mm_cmpeq_epi16(c, zero))));
            }
            m.cr |= std::uint64_t(cr) << (16 * k);
            m.lf |= std::uint64_t(lf) << (16 * k);
            m.nul |= std::uint64_t(nul) << (16 * k);
        }
        masks[b] = m;
    }
}

__attribute__((target("avx2"))) std::uint32_t avx2ByteMask(__m256i v, __m256i unit)
{
    return std::uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, unit)));
}

// 32 units in two vectors to 32 mask bits, in order: the packing works
// within 128-bit halves, the permutation puts the halves back in order.
__attribute__((target("avx2"))) std::uint32_t avx2UnitMask(__m256i a, __m256i c, __m256i unit)
{
    const __m256i packed =
        _mm256_packs_epi16(_mm256_cmpeq_epi16(a, unit), _mm256_cmpeq_epi16(c, unit));
    return std::uint32_t(_mm256_movemask_epi8(_mm256_permute4x64_epi64(packed, 0xD8)));
}

template<UnitLayout L>
__attribute__((target("avx2"))) void avx2Batch(const char *p, qsizetype blocks, BlockMasks *masks)
{
    const __m256i zero = _mm256_setzero_si256();
    for (qsizetype b = 0; b < blocks; ++b, p += 64 * Units<L>::width) {
        BlockMasks m{0, 0, 0};
        for (int k = 0; k < 2; ++k) {
            std::uint32_t cr, lf, nul;
            if constexpr (L == UnitLayout::Byte) {
                const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32 * k));
                cr = avx2ByteMask(v, _mm256_set1_epi8(0x0D));
                lf = avx2ByteMask(v, _mm256_set1_epi8(0x0A));
                nul = avx2ByteMask(v, zero);
            } else {
                const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 64 * k));
                const __m256i c =
                    _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 64 * k + 32));
                cr = avx2UnitMask(a, c, _mm256_set1_epi16(short(Units<L>::cr)));
                lf = avx2UnitMask(a, c, _mm256_set1_epi16(short(Units<L>::lf)));
                nul = avx2UnitMask(a, c, zero);
            }
            m.cr |= std::uint64_t(cr) << (32 * k);
            m.lf |= std::uint64_t(lf) << (32 * k);
            m.nul |= std::uint64_t(nul) << (32 * k);
        }
        masks[b] = m;
    }
}

// 64 units in two vectors to 64 mask bits.
__attribute__((target("avx512bw"))) inline std::uint64_t avx512UnitMask(__m512i a, __m512i c,
                                                                        __m512i unit)
{
    return std::uint64_t(_mm512_cmpeq_epi16_mask(a, unit))
           | std::uint64_t(_mm512_cmpeq_epi16_mask(c, unit)) << 32;
}

template<UnitLayout L>
__attribute__((target("avx512bw"))) void avx512Batch(const char *p, qsizetype blocks,
                                                     BlockMasks *masks)
{
    for (qsizetype b = 0; b < blocks; ++b, p += 64 * Units<L>::width) {
        if constexpr (L == UnitLayout::Byte) {
            const __m512i v = _mm512_loadu_si512(p);
            masks[b] = {_mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(0x0D)),
                        _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(0x0A)),
                        _mm512_cmpeq_epi8_mask(v, _mm512_setzero_si512())};
        } else {
            const __m512i a = _mm512_loadu_si512(p);
            const __m512i c = _mm512_loadu_si512(p + 64);
            masks[b] = {avx512UnitMask(a, c, _mm512_set1_epi16(short(Units<L>::cr))),
                        avx512UnitMask(a, c, _mm512_set1_epi16(short(Units<L>::lf))),
                        avx512UnitMask(a, c, _mm512_setzero_si512())};
        }
    }
}

#endif

using BatchFunction = void (*)(const char *, qsizetype, BlockMasks *);

template<UnitLayout L> BatchFunction batchFunction(BreakScan scan)
{
    switch (scan) {
#if defined(TXTMERGE_HAVE_X86_SCANS)
    case BreakScan::Avx512:
        return avx512Batch<L>;
    case BreakScan::Avx2:
        return avx2Batch<L>;
    case BreakScan::Sse2:
        return sse2Batch<L>;
#else
    case BreakScan::Avx512:
    case BreakScan::Avx2:
    case BreakScan::Sse2:
#endif
    case BreakScan::Scalar:
        break;
    }
    return scalarBatch<L>;
}

// The masks of the batch of blocks from unit start on, the last one short
// where the text ends inside it; returns how many blocks there are.
template<UnitLayout L>
qsizetype batchMasks(const char *p, qsizetype start, qsizetype n, BatchFunction batch,
                     BlockMasks *masks)
{
    constexpr qsizetype w = Units<L>::width;
    const qsizetype units = std::min(n - start, 64 * kBlocksPerBatch);
    const qsizetype whole = units / 64;
    batch(p + start * w, whole, masks);
    if (units % 64 == 0)
        return whole;
    scalarMasks<L>(p + (start + 64 * whole) * w, units % 64, masks[whole]);
    return whole + 1;
}

// Walks the masks block by block. Most blocks need nothing: every CR is
// followed by LF, every LF follows a CR and there is no NUL; they stay in
// the piece being gathered. A lone LF or lone CR is made CR LF, and the first
// NUL ends the text.
template<UnitLayout L>
void forEachPiece(QByteArrayView text, BreakScan scan,
                  const std::function<void(QByteArrayView)> &sink)
{
    constexpr qsizetype w = Units<L>::width;
    static const char crLfBytes[3][4] = {{'\r', '\n'}, {'\r', 0, '\n', 0}, {0, '\r', 0, '\n'}};
    const QByteArrayView crLf(crLfBytes[int(L)], 2 * w);
    const QByteArrayView lf = crLf.sliced(w);
    const char *p = text.data();
    const qsizetype n = text.size() / w;
    const BatchFunction batch = batchFunction<L>(scan);

    // [pieceStart, i) is passed on unchanged once something must be added.
    qsizetype pieceStart = 0;
    const auto flush = [&](qsizetype end) {
        if (end > pieceStart)
            sink(QByteArrayView(p + pieceStart * w, (end - pieceStart) * w));
    };
    // A line that the end of the text or a NUL cuts off still counts.
    const auto endAt = [&](qsizetype end) {
        flush(end);
        if (end > 0) {
            const std::uint16_t last = Units<L>::at(p, end - 1);
            if (last != Units<L>::cr && last != Units<L>::lf)
                sink(crLf);
        }
    };

    BlockMasks masks[kBlocksPerBatch];
    std::uint64_t previousCr = 0; // the unit before the block is CR
    for (qsizetype start = 0; start < n; start += 64 * kBlocksPerBatch) {
        const qsizetype blocks = batchMasks<L>(p, start, n, batch, masks);
        for (qsizetype b = 0; b < blocks; ++b) {
            const BlockMasks m = masks[b];
            const qsizetype base = start + 64 * b;
            // Whether the unit after the block is LF.
            std::uint64_t nextLf = 0;
            if (b + 1 < blocks)
                nextLf = masks[b + 1].lf & 1;
            else if (base + 64 < n)
                nextLf = Units<L>::at(p, base + 64) == Units<L>::lf;
            const std::uint64_t loneLf = m.lf & ~((m.cr << 1) | previousCr);
            const std::uint64_t loneCr = m.cr & ~((m.lf >> 1) | (nextLf << 63));
            previousCr = m.cr >> 63;
            std::uint64_t fixes = loneLf | loneCr;
            std::uint64_t beforeNul = ~std::uint64_t(0);
            if (m.nul)
                beforeNul = (std::uint64_t(1) << std::countr_zero(m.nul)) - 1;
            fixes &= beforeNul;
            while (fixes) {
                const int k = std::countr_zero(fixes);
                fixes &= fixes - 1;
                const qsizetype i = base + k;
                if (loneLf >> k & 1) {
                    flush(i);
                    sink(crLf);
                } else {
                    flush(i + 1);
                    sink(lf);
                }
                pieceStart = i + 1;
            }
            if (m.nul) {
                endAt(base + std::countr_zero(m.nul));
                return;
            }
        }
    }
    endAt(n);
}

template<UnitLayout L> bool isClean(QByteArrayView text, BreakScan scan)
{
    constexpr qsizetype w = Units<L>::width;
    const char *p = text.data();
    const qsizetype n = text.size() / w;
    if (n == 0)
        return true;
    if (Units<L>::at(p, n - 1) != Units<L>::lf)
        return false;
    const BatchFunction batch = batchFunction<L>(scan);
    BlockMasks masks[kBlocksPerBatch];
    std::uint64_t previousCr = 0;
    for (qsizetype start = 0; start < n; start += 64 * kBlocksPerBatch) {
        const qsizetype blocks = batchMasks<L>(p, start, n, batch, masks);
        // Every LF right after a CR and every CR right before an LF: the LF
        // mask is the CR mask moved on by one. The text ends with LF, so a
        // CR at the end of a block is checked by the next one.
        std::uint64_t wrong = 0;
        for (qsizetype b = 0; b < blocks; ++b) {
            const BlockMasks &m = masks[b];
            wrong |= m.nul | (m.lf ^ ((m.cr << 1) | previousCr));
            previousCr = m.cr >> 63;
        }
        if (wrong)
            return false;
    }
    return true;
}

} // namespace

bool isSupported(BreakScan scan)
{
    switch (scan) {
    case BreakScan::Scalar:
        return true;
#if defined(TXTMERGE_HAVE_X86_SCANS)
    case BreakScan::Sse2:
        return __builtin_cpu_supports("sse2");
    case BreakScan::Avx2:
        return __builtin_cpu_supports("avx2");
    case BreakScan::Avx512:
        return __builtin_cpu_supports("avx512bw");
#else
    case BreakScan::Sse2:
    case BreakScan::Avx2:
    case BreakScan::Avx512:
        return false;
#endif
    }
    return false;
}

namespace {

BreakScan fastestBreakScan()
{
    for (const BreakScan scan : {BreakScan::Avx512, BreakScan::Avx2, BreakScan::Sse2}) {
        if (isSupported(scan))
            return scan;
    }
    return BreakScan::Scalar;
}

} // namespace

void forEachCrLfPiece(QByteArrayView text, UnitLayout layout, BreakScan scan,
                      const std::function<void(QByteArrayView)> &sink)
{
    switch (layout) {
    case UnitLayout::Byte:
        forEachPiece<UnitLayout::Byte>(text, scan, sink);
        return;
    case UnitLayout::Utf16Le:
        forEachPiece<UnitLayout::Utf16Le>(text, scan, sink);
        return;
    case UnitLayout::Utf16Be:
        forEachPiece<UnitLayout::Utf16Be>(text, scan, sink);
        return;
    }
}

void forEachCrLfPiece(QByteArrayView text, UnitLayout layout,
                      const std::function<void(QByteArrayView)> &sink)
{
    static const BreakScan fastest = fastestBreakScan();
    forEachCrLfPiece(text, layout, fastest, sink);
}

bool isCrLfClean(QByteArrayView text, UnitLayout layout)
{
    static const BreakScan fastest = fastestBreakScan();
    return isCrLfClean(text, layout, fastest);
}

bool isCrLfClean(QByteArrayView text, UnitLayout layout, BreakScan scan)
{
    switch (layout) {
    case UnitLayout::Byte:
        return isClean<UnitLayout::Byte>(text, scan);
    case UnitLayout::Utf16Le:
        return isClean<UnitLayout::Utf16Le>(text, scan);
    case UnitLayout::Utf16Be:
        return isClean<UnitLayout::Utf16Be>(text, scan);
    }
    return false;
}
