// The search of writeXmlText, written once over a vector type Vec
// (SimdVectors.h) and included by XmlText.cpp once per instruction set,
// inside that set's namespace. No include guard: that is the point.

// The bytes of the block at p that writeXmlText must look at (below 0x20,
// & < >, or EF before BF, which may start U+FFFE or U+FFFF), one bit each;
// the block is read with the byte after it.
inline std::uint64_t stopsIn(const char *p, Vec::Type block)
{
    // Bytes up to 0x1F saturate to zero.
    return Vec::byteMask(Vec::subSaturated(block, Vec::splat8(0x1F)), Vec::zero())
           | Vec::byteMask(block, Vec::splat8('&')) | Vec::byteMask(block, Vec::splat8('<'))
           | Vec::byteMask(block, Vec::splat8('>'))
           | (Vec::byteMask(block, Vec::splat8(0xEF))
              & Vec::byteMask(Vec::load(p + 1), Vec::splat8(0xBF)));
}

// The first byte from p on, before end, that writeXmlText must look at; else
// end, or where the blocks stop short of it: the caller looks at the bytes
// after that one by one. Blocks are read up to readable, which is not before
// end.
inline const char *findStop(const char *p, const char *end, const char *readable)
{
    while (p < end && readable - p > Vec::bytes) {
        const std::uint64_t stops = stopsIn(p, Vec::load(p));
        if (stops != 0)
            return std::min(p + std::countr_zero(stops), end);
        p += Vec::bytes;
    }
    return std::min(p, end);
}

// As findStop, and the bytes before the stop are copied to out, which moves
// on past them. Whole blocks are stored: out must have room for a block more.
inline const char *copyToStop(const char *p, const char *end, const char *readable, char *&out)
{
    while (p < end && readable - p > Vec::bytes) {
        const auto block = Vec::load(p);
        Vec::store(out, block);
        const std::uint64_t stops = stopsIn(p, block);
        const qsizetype copied =
            std::min<qsizetype>(stops != 0 ? std::countr_zero(stops) : Vec::bytes, end - p);
        out += copied;
        p += copied;
        if (stops != 0)
            break;
    }
    return p;
}

#include "merge/book/XmlParagraphsKernel.h"
