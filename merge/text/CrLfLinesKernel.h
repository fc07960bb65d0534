// No include guard: CrLfLines.cpp includes this once per instruction set,
// each time in a namespace whose Vec is that set's vector type (see
// SimdVectors.h).
//
// The masks of whole blocks, Vec::bytes units at a time: one vector of bytes,
// or two vectors of 16-bit units.
template<UnitLayout L> void batch(const char *p, qsizetype blocks, BlockMasks *masks)
{
    constexpr int step = Vec::bytes;
    constexpr qsizetype w = Units<L>::width;
    using V = Vec::Type;
    for (qsizetype b = 0; b < blocks; ++b, p += 64 * w) {
        BlockMasks m{0, 0, 0};
        for (int k = 0; k < 64 / step; ++k) {
            std::uint64_t cr, lf, nul;
            const V a = Vec::load(p + step * w * k);
            if constexpr (L == UnitLayout::Byte) {
                cr = Vec::byteMask(a, Vec::splat8(0x0D));
                lf = Vec::byteMask(a, Vec::splat8(0x0A));
                nul = Vec::byteMask(a, Vec::zero());
            } else {
                const V c = Vec::load(p + step * w * k + step);
                cr = Vec::unitMask(a, c, Vec::splat16(Units<L>::cr));
                lf = Vec::unitMask(a, c, Vec::splat16(Units<L>::lf));
                nul = Vec::unitMask(a, c, Vec::zero());
            }
            m.cr |= cr << (step * k);
            m.lf |= lf << (step * k);
            m.nul |= nul << (step * k);
        }
        masks[b] = m;
    }
}

// The first CR, LF or NUL of the UTF-16 units at chars from position on, or
// size: Vec::bytes units (two vectors) at a time, then the rest one by one.
// Lines are mostly text far above U+000D, so the units at or below it are
// found first and only those looked at one by one.
qsizetype findBreak(const char16_t *chars, qsizetype position, qsizetype size)
{
    const Vec::Type limit = Vec::splat16(0x0D);
    for (; size - position >= Vec::bytes; position += Vec::bytes) {
        const char16_t *const step = chars + position;
        std::uint64_t low =
            Vec::unitsAtMostMask(Vec::load(step), Vec::load(step + Vec::bytes / 2), limit);
        for (; low != 0; low &= low - 1) {
            const qsizetype candidate = position + std::countr_zero(low);
            if (isUtf16Break(chars[candidate]))
                return candidate;
        }
    }
    return findBreakScalar(chars, position, size);
}
