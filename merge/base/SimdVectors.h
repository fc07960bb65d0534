#pragma once

#include "merge/base/SimdDispatch.h"

#include <cstdint>

#if defined(TXTMERGE_HAVE_X86_KERNELS)
#include <immintrin.h>

// The one vector type of each instruction set, with every operation the
// kernels use, so that a kernel is written once over Vec and never names an
// intrinsic. A kernel file includes this first and then its kernel once per
// set through SimdKernelCopies.h, each copy in a namespace of its own that
// says `using Vec = simd::<set>::Vec;`. &, | and ^
// are the compiler's own operators on these types. A mask has one bit per
// unit, the first unit in the lowest bit.
namespace simd {

TXTMERGE_TARGET_BEGIN("sse2")
namespace sse2 {
struct Vec {
    using Type = __m128i;
    static constexpr int bytes = 16;
    static Type zero() { return _mm_setzero_si128(); }
    static Type splat8(int byte) { return _mm_set1_epi8(char(byte)); }
    static Type splat16(std::uint16_t unit) { return _mm_set1_epi16(short(unit)); }
    static Type load(const void *p) { return _mm_loadu_si128(static_cast<const __m128i *>(p)); }
    static void store(void *p, Type v) { _mm_storeu_si128(static_cast<__m128i *>(p), v); }
    static Type table(const std::uint8_t *sixteen) { return load(sixteen); }
    static bool isZero(Type v) { return _mm_movemask_epi8(_mm_cmpeq_epi8(v, zero())) == 0xFFFF; }
    // Neither block holds a byte from 0x80 on. Two tests where text that is
    // not ASCII fails the first, a step fewer than joining the blocks first.
    static bool bothAscii(Type input, Type previous)
    {
        return _mm_movemask_epi8(input) == 0 && _mm_movemask_epi8(previous) == 0;
    }
    static Type shiftRight4(Type v) { return _mm_srli_epi16(v, 4); }
    static Type subSaturated(Type a, Type b) { return _mm_subs_epu8(a, b); }
    static std::uint64_t byteMask(Type v, Type byte)
    {
        return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, byte)));
    }
    // The 16-bit units of a, then of c. A unit compares to 0xFFFF; packing
    // two vectors of results gives one byte, so one mask bit, per unit.
    static std::uint64_t unitMask(Type a, Type c, Type unit)
    {
        return unsigned(
            _mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(a, unit), _mm_cmpeq_epi16(c, unit))));
    }
    // Saturating subtraction leaves zero exactly for the units up to limit.
    static std::uint64_t unitsAtMostMask(Type a, Type c, Type limit)
    {
        return unitMask(_mm_subs_epu16(a, limit), _mm_subs_epu16(c, limit), zero());
    }
};
} // namespace sse2
TXTMERGE_TARGET_END

TXTMERGE_TARGET_BEGIN("ssse3")
namespace ssse3 {
struct Vec : sse2::Vec {
    static Type lookup(Type table, Type halves) { return _mm_shuffle_epi8(table, halves); }
    // The block shifted on by N bytes, the last N of the block before in front.
    template<int N> static Type before(Type input, Type previous)
    {
        return _mm_alignr_epi8(input, previous, 16 - N);
    }
};
} // namespace ssse3
TXTMERGE_TARGET_END

TXTMERGE_TARGET_BEGIN("avx2")
namespace avx2 {
struct Vec {
    using Type = __m256i;
    static constexpr int bytes = 32;
    static Type zero() { return _mm256_setzero_si256(); }
    static Type splat8(int byte) { return _mm256_set1_epi8(char(byte)); }
    static Type splat16(std::uint16_t unit) { return _mm256_set1_epi16(short(unit)); }
    static Type load(const void *p) { return _mm256_loadu_si256(static_cast<const __m256i *>(p)); }
    static void store(void *p, Type v) { _mm256_storeu_si256(static_cast<__m256i *>(p), v); }
    // The shuffles look up within each 16-byte half, so a table is given
    // twice.
    static Type table(const std::uint8_t *sixteen)
    {
        return _mm256_broadcastsi128_si256(
            _mm_loadu_si128(static_cast<const __m128i *>(static_cast<const void *>(sixteen))));
    }
    static bool isZero(Type v) { return _mm256_testz_si256(v, v); }
    static bool bothAscii(Type input, Type previous)
    {
        return _mm256_movemask_epi8(_mm256_or_si256(input, previous)) == 0;
    }
    static Type shiftRight4(Type v) { return _mm256_srli_epi16(v, 4); }
    static Type subSaturated(Type a, Type b) { return _mm256_subs_epu8(a, b); }
    static Type lookup(Type table, Type halves) { return _mm256_shuffle_epi8(table, halves); }
    // The bytes before the block come from across the halves.
    template<int N> static Type before(Type input, Type previous)
    {
        const __m256i straddling = _mm256_permute2x128_si256(previous, input, 0x21);
        return _mm256_alignr_epi8(input, straddling, 16 - N);
    }
    static std::uint64_t byteMask(Type v, Type byte)
    {
        return std::uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, byte)));
    }
    // The packing works within 128-bit halves, the permutation puts the
    // halves back in order.
    static std::uint64_t unitMask(Type a, Type c, Type unit)
    {
        const __m256i packed =
            _mm256_packs_epi16(_mm256_cmpeq_epi16(a, unit), _mm256_cmpeq_epi16(c, unit));
        return std::uint32_t(_mm256_movemask_epi8(_mm256_permute4x64_epi64(packed, 0xD8)));
    }
    static std::uint64_t unitsAtMostMask(Type a, Type c, Type limit)
    {
        return unitMask(_mm256_subs_epu16(a, limit), _mm256_subs_epu16(c, limit), zero());
    }
};
} // namespace avx2
TXTMERGE_TARGET_END

TXTMERGE_TARGET_BEGIN("avx512bw")
namespace avx512 {
struct Vec {
    using Type = __m512i;
    static constexpr int bytes = 64;
    static Type zero() { return _mm512_setzero_si512(); }
    static Type splat8(int byte) { return _mm512_set1_epi8(char(byte)); }
    static Type splat16(std::uint16_t unit) { return _mm512_set1_epi16(short(unit)); }
    static Type load(const void *p) { return _mm512_loadu_si512(p); }
    static void store(void *p, Type v) { _mm512_storeu_si512(p, v); }
    // A table in each 16-byte quarter, where the shuffles look up. (GCC's
    // broadcast intrinsic reads a vector it leaves unset and warns.)
    static Type table(const std::uint8_t *sixteen)
    {
        alignas(64) std::uint8_t bytes[64];
        for (int k = 0; k < 4; ++k)
            __builtin_memcpy(bytes + 16 * k, sixteen, 16);
        return _mm512_load_si512(bytes);
    }
    static bool isZero(Type v) { return _mm512_test_epi8_mask(v, v) == 0; }
    static bool bothAscii(Type input, Type previous)
    {
        return _mm512_movepi8_mask(_mm512_or_si512(input, previous)) == 0;
    }
    static Type shiftRight4(Type v) { return _mm512_srli_epi16(v, 4); }
    static Type subSaturated(Type a, Type b) { return _mm512_subs_epu8(a, b); }
    static Type lookup(Type table, Type halves) { return _mm512_shuffle_epi8(table, halves); }
    // The bytes before each quarter come from the quarter before it, or from
    // the last quarter of the block before.
    template<int N> static Type before(Type input, Type previous)
    {
        const __m512i quarterBefore = _mm512_permutex2var_epi64(
            previous, _mm512_set_epi64(13, 12, 11, 10, 9, 8, 7, 6), input);
        return _mm512_alignr_epi8(input, quarterBefore, 16 - N);
    }
    static std::uint64_t byteMask(Type v, Type byte) { return _mm512_cmpeq_epi8_mask(v, byte); }
    static std::uint64_t unitMask(Type a, Type c, Type unit)
    {
        return std::uint64_t(_mm512_cmpeq_epi16_mask(a, unit))
               | std::uint64_t(_mm512_cmpeq_epi16_mask(c, unit)) << 32;
    }
    static std::uint64_t unitsAtMostMask(Type a, Type c, Type limit)
    {
        return std::uint64_t(_mm512_cmple_epu16_mask(a, limit))
               | std::uint64_t(_mm512_cmple_epu16_mask(c, limit)) << 32;
    }
};
} // namespace avx512
TXTMERGE_TARGET_END

} // namespace simd
#endif
