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
