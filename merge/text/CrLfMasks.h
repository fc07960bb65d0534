#pragma once

#include "merge/text/CrLfLines.h"

#include <QtGlobal>

#include <cstdint>

// What the line-break kernels of CrLfLines.cpp give the other byte-layout
// passes over text, so that every pass finds breaks the same way.

// Bit k of each mask tells whether unit k of a block of 64 is CR, LF or NUL.
struct BlockMasks {
    std::uint64_t cr, lf, nul;
};

// Masks are found for this many blocks at a time, so that the processor-
// specific code is called once per 4,096 units, not once per block.
constexpr qsizetype kBlocksPerBatch = 64;

// The masks of the batch of blocks of the n bytes at p from byte start on,
// the last block short where the bytes end inside it; returns how many
// blocks there are.
qsizetype byteBatchMasks(const char *p, qsizetype start, qsizetype n, BreakScan scan,
                         BlockMasks *masks);

// The fastest way this processor supports.
BreakScan fastestBreakScan();

// The breaks of one block of 64 units that lack their partner: a lone LF
// gets CR before it, a lone CR gets LF after it. The first NUL ends the text.
struct LoneBreaks {
    std::uint64_t lf, cr, nul;
};

// Walks the n units block by block, in batches: masksOf(start, masks) fills
// the masks of the batch from unit start on and returns how many blocks it
// has, or -1 to stop; lfAt(i) tells whether unit i is LF. onBlock(base, lone)
// is given each block from unit base on, and returns false to stop. Returns
// false when stopped. A template, so that the calls per block are inlined.
template<class MasksOf, class LfAt, class OnBlock>
bool forEachBlockOfBreaks(qsizetype n, MasksOf masksOf, LfAt lfAt, OnBlock onBlock)
{
    BlockMasks masks[kBlocksPerBatch];
    std::uint64_t previousCr = 0; // the unit before the block is CR
    for (qsizetype start = 0; start < n; start += 64 * kBlocksPerBatch) {
        const qsizetype blocks = masksOf(start, masks);
        if (blocks < 0)
            return false;
        for (qsizetype b = 0; b < blocks; ++b) {
            const BlockMasks m = masks[b];
            const qsizetype base = start + 64 * b;
            // Whether the unit after the block is LF.
            std::uint64_t nextLf = 0;
            if (b + 1 < blocks)
                nextLf = masks[b + 1].lf & 1;
            else if (base + 64 < n)
                nextLf = lfAt(base + 64);
            const LoneBreaks lone{m.lf & ~((m.cr << 1) | previousCr),
                                  m.cr & ~((m.lf >> 1) | (nextLf << 63)), m.nul};
            previousCr = m.cr >> 63;
            if (!onBlock(base, lone))
                return false;
        }
    }
    return true;
}
