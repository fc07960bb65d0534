// No include guard: CrLfLines.cpp includes this once per instruction set,
// each time in a namespace whose Vec gives that set's vector operations (see
// SimdDispatch.h).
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
