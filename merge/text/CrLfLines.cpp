#include "merge/text/CrLfLines.h"

#include "merge/base/SimdDispatch.h"
#include "merge/base/SimdVectors.h"
#include "merge/text/CrLfMasks.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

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

// CR, LF and NUL: the characters that end a line or the text.
bool isUtf16Break(char16_t c)
{
    return c <= 0x0D && ((1U << c) & ((1U << 0x00) | (1U << 0x0A) | (1U << 0x0D)));
}

qsizetype findBreakScalar(const char16_t *chars, qsizetype position, qsizetype size)
{
    while (position < size && !isUtf16Break(chars[position]))
        ++position;
    return position;
}

#if defined(TXTMERGE_HAVE_X86_KERNELS)

// The kernels once for each instruction set they are written for.
#define TXTMERGE_KERNEL "merge/text/CrLfLinesKernel.h"
#include "merge/base/SimdKernelCopies.h"
#undef TXTMERGE_KERNEL

#endif

using BatchFunction = void (*)(const char *, qsizetype, BlockMasks *);

template<UnitLayout L> BatchFunction batchFunction(BreakScan scan)
{
    switch (scan) {
#if defined(TXTMERGE_HAVE_X86_KERNELS)
    case BreakScan::Avx512:
        return avx512::batch<L>;
    case BreakScan::Avx2:
        return avx2::batch<L>;
    case BreakScan::Sse2:
        return sse2::batch<L>;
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

// Most blocks need nothing: every CR is followed by LF, every LF follows a
// CR and there is no NUL; they stay in the piece being gathered. A lone LF or
// lone CR is made CR LF, and the first NUL ends the text.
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

    const bool whole = forEachBlockOfBreaks(
        n,
        [&](qsizetype start, BlockMasks *masks) {
            return batchMasks<L>(p, start, n, batch, masks);
        },
        [&](qsizetype i) { return Units<L>::at(p, i) == Units<L>::lf; },
        [&](qsizetype base, const LoneBreaks &lone) {
            std::uint64_t fixes = lone.lf | lone.cr;
            if (lone.nul)
                fixes &= (std::uint64_t(1) << std::countr_zero(lone.nul)) - 1;
            while (fixes) {
                const int k = std::countr_zero(fixes);
                fixes &= fixes - 1;
                const qsizetype i = base + k;
                if (lone.lf >> k & 1) {
                    flush(i);
                    sink(crLf);
                } else {
                    flush(i + 1);
                    sink(lf);
                }
                pieceStart = i + 1;
            }
            if (lone.nul) {
                endAt(base + std::countr_zero(lone.nul));
                return false;
            }
            return true;
        });
    if (whole)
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

constexpr std::array<WayNeeds<BreakScan>, 4> breakScans = {{
    {BreakScan::Avx512, InstructionSet::Avx512bw},
    {BreakScan::Avx2, InstructionSet::Avx2},
    {BreakScan::Sse2, InstructionSet::Sse2},
    {BreakScan::Scalar, InstructionSet::Baseline},
}};

} // namespace

qsizetype byteBatchMasks(const char *p, qsizetype start, qsizetype n, BreakScan scan,
                         BlockMasks *masks)
{
    return batchMasks<UnitLayout::Byte>(p, start, n, batchFunction<UnitLayout::Byte>(scan), masks);
}

BreakScan fastestBreakScan()
{
    static const BreakScan fastest = fastestWay(breakScans);
    return fastest;
}

BreakFinder breakFinder(BreakScan scan)
{
    switch (scan) {
#if defined(TXTMERGE_HAVE_X86_KERNELS)
    case BreakScan::Avx512:
        return avx512::findBreak;
    case BreakScan::Avx2:
        return avx2::findBreak;
    case BreakScan::Sse2:
        return sse2::findBreak;
#else
    case BreakScan::Avx512:
    case BreakScan::Avx2:
    case BreakScan::Sse2:
#endif
    case BreakScan::Scalar:
        break;
    }
    return findBreakScalar;
}

BreakFinder breakFinder()
{
    static const BreakFinder fastest = breakFinder(fastestWay(breakScans));
    return fastest;
}

bool isSupported(BreakScan scan)
{
    return isSupportedWay(breakScans, scan);
}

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
    static const BreakScan fastest = fastestWay(breakScans);
    forEachCrLfPiece(text, layout, fastest, sink);
}

bool isCrLfClean(QByteArrayView text, UnitLayout layout)
{
    static const BreakScan fastest = fastestWay(breakScans);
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
