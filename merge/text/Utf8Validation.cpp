#include "merge/text/Utf8Validation.h"

#include "merge/base/SimdDispatch.h"

#include <array>
#include <cstdint>

#if defined(TXTMERGE_HAVE_X86_KERNELS)
#include <immintrin.h>
#endif

namespace {

// For each lead byte: the length of its sequence and the range its second
// byte must lie in (Unicode's table of well-formed byte sequences); length 0
// for bytes that cannot start a character.
struct Lead {
    std::uint8_t length, low, high;
};

constexpr std::array<Lead, 256> makeLeads()
{
    std::array<Lead, 256> leads{};
    for (int c = 0; c < 0x80; ++c)
        leads[c] = {1, 0, 0xFF};
    for (int c = 0xC2; c <= 0xDF; ++c)
        leads[c] = {2, 0x80, 0xBF};
    for (int c = 0xE0; c <= 0xEF; ++c)
        leads[c] = {3, 0x80, 0xBF};
    leads[0xE0].low = 0xA0;  // overlong below
    leads[0xED].high = 0x9F; // surrogates above
    for (int c = 0xF0; c <= 0xF4; ++c)
        leads[c] = {4, 0x80, 0xBF};
    leads[0xF0].low = 0x90;  // overlong below
    leads[0xF4].high = 0x8F; // beyond U+10FFFF above
    return leads;
}

constexpr std::array<Lead, 256> leads = makeLeads();

bool isWellFormedScalar(const std::uint8_t *p, const std::uint8_t *end)
{
    while (p < end) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        const Lead lead = leads[*p];
        if (lead.length == 0 || end - p < lead.length)
            return false;
        if (p[1] < lead.low || p[1] > lead.high)
            return false;
        if (lead.length >= 3 && (p[2] & 0xC0) != 0x80)
            return false;
        if (lead.length == 4 && (p[3] & 0xC0) != 0x80)
            return false;
        p += lead.length;
    }
    return true;
}

#if defined(TXTMERGE_HAVE_X86_KERNELS)

// The blocks checked every byte against the three before it; a sequence begun
// in the last three bytes of the last block is checked again, with the bytes
// after the blocks (from blocksEnd on), one character at a time.
bool isWellFormedTail(const std::uint8_t *start, const std::uint8_t *blocksEnd,
                      const std::uint8_t *end)
{
    const std::uint8_t *resume = blocksEnd;
    for (const std::uint8_t *q = blocksEnd; q > start && q > blocksEnd - 3;) {
        --q;
        if (*q >= 0xC0) {
            resume = q;
            break;
        }
    }
    return isWellFormedScalar(resume, end);
}

// The tables of the block kernel (Utf8ValidationKernel.h). Each bit of them
// names one way a pair of bytes can be wrong.
constexpr std::uint8_t kTooShort = 0b0000'0001;  // lead, then no continuation
constexpr std::uint8_t kTooLong = 0b0000'0010;   // ASCII, then a continuation
constexpr std::uint8_t kOverlong3 = 0b0000'0100; // E0 80..9F
constexpr std::uint8_t kTooLarge = 0b0000'1000;  // F4 90.. and F5..
constexpr std::uint8_t kSurrogate = 0b0001'0000; // ED A0..BF
constexpr std::uint8_t kOverlong2 = 0b0010'0000; // C0, C1
// F5.. 80..8F and F0 80..8F share a bit: both are a lead F_ then 80..8F and
// both are flaws, so the tables need not tell them apart.
constexpr std::uint8_t kTooLarge1000 = 0b0100'0000;
constexpr std::uint8_t kOverlong4 = 0b0100'0000;
constexpr std::uint8_t kTwoConts = 0b1000'0000; // continuation after continuation
constexpr std::uint8_t kCarry = kTooShort | kTooLong | kTwoConts;

// The three tables, indexed by a half byte: the high half of a byte, its low
// half, and the high half of the byte after it.
using Table = std::array<std::uint8_t, 16>;
constexpr std::uint8_t kLarge = kCarry | kTooLarge | kTooLarge1000;
constexpr std::uint8_t kConts = kTooLong | kOverlong2 | kTwoConts;
// Four entries a row, for half bytes 0-3, 4-7, 8-B and C-F.
// clang-format off
constexpr Table kByte1High = {
    kTooLong, kTooLong, kTooLong, kTooLong,
    kTooLong, kTooLong, kTooLong, kTooLong,
    kTwoConts, kTwoConts, kTwoConts, kTwoConts,
    kTooShort | kOverlong2, kTooShort, kTooShort | kOverlong3 | kSurrogate,
    kTooShort | kTooLarge | kTooLarge1000 | kOverlong4};
constexpr Table kByte1Low = {
    kCarry | kOverlong3 | kOverlong2 | kOverlong4, kCarry | kOverlong2, kCarry, kCarry,
    kCarry | kTooLarge, kLarge, kLarge, kLarge,
    kLarge, kLarge, kLarge, kLarge,
    kLarge, kLarge | kSurrogate, kLarge, kLarge};
constexpr Table kByte2High = {
    kTooShort, kTooShort, kTooShort, kTooShort,
    kTooShort, kTooShort, kTooShort, kTooShort,
    kConts | kOverlong3 | kTooLarge1000 | kOverlong4, kConts | kOverlong3 | kTooLarge,
    kConts | kSurrogate | kTooLarge, kConts | kSurrogate | kTooLarge,
    kTooShort, kTooShort, kTooShort, kTooShort};
// clang-format on

// The vector operations the kernel needs, for each instruction set.
TXTMERGE_TARGET_BEGIN("ssse3")
namespace ssse3 {
struct Vec {
    using Type = __m128i;
    static constexpr int bytes = 16;
    static Type zero() { return _mm_setzero_si128(); }
    static Type splat(int byte) { return _mm_set1_epi8(char(byte)); }
    static Type table(const Table &values)
    {
        return _mm_loadu_si128(reinterpret_cast<const __m128i *>(values.data()));
    }
    static Type load(const std::uint8_t *p)
    {
        return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    }
    // Neither block holds a byte from 0x80 on. Two tests where text that is
    // not ASCII fails the first, a step fewer than joining the blocks first.
    static bool bothAscii(Type input, Type previous)
    {
        return _mm_movemask_epi8(input) == 0 && _mm_movemask_epi8(previous) == 0;
    }
    static bool isZero(Type v)
    {
        return _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())) == 0xFFFF;
    }
    static Type lookup(Type table, Type halves) { return _mm_shuffle_epi8(table, halves); }
    static Type shiftRight4(Type v) { return _mm_srli_epi16(v, 4); }
    static Type subSaturated(Type a, Type b) { return _mm_subs_epu8(a, b); }
    // The block shifted on by N bytes, the last N of the block before in front.
    template<int N> static Type before(Type input, Type previous)
    {
        return _mm_alignr_epi8(input, previous, 16 - N);
    }
};
#include "merge/text/Utf8ValidationKernel.h"
} // namespace ssse3
TXTMERGE_TARGET_END

// The shuffles look up within each 16-byte half, so every table is given
// twice; the bytes before the block come from across the halves.
TXTMERGE_TARGET_BEGIN("avx2")
namespace avx2 {
struct Vec {
    using Type = __m256i;
    static constexpr int bytes = 32;
    static Type zero() { return _mm256_setzero_si256(); }
    static Type splat(int byte) { return _mm256_set1_epi8(char(byte)); }
    static Type table(const Table &values)
    {
        return _mm256_broadcastsi128_si256(
            _mm_loadu_si128(reinterpret_cast<const __m128i *>(values.data())));
    }
    static Type load(const std::uint8_t *p)
    {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
    }
    static bool bothAscii(Type input, Type previous)
    {
        return _mm256_movemask_epi8(_mm256_or_si256(input, previous)) == 0;
    }
    static bool isZero(Type v) { return _mm256_testz_si256(v, v); }
    static Type lookup(Type table, Type halves) { return _mm256_shuffle_epi8(table, halves); }
    static Type shiftRight4(Type v) { return _mm256_srli_epi16(v, 4); }
    static Type subSaturated(Type a, Type b) { return _mm256_subs_epu8(a, b); }
    template<int N> static Type before(Type input, Type previous)
    {
        const __m256i straddling = _mm256_permute2x128_si256(previous, input, 0x21);
        return _mm256_alignr_epi8(input, straddling, 16 - N);
    }
};
#include "merge/text/Utf8ValidationKernel.h"
} // namespace avx2
TXTMERGE_TARGET_END

// The bytes before each 16-byte quarter come from the quarter before it, or
// from the last quarter of the block before.
TXTMERGE_TARGET_BEGIN("avx512bw")
namespace avx512 {
struct Vec {
    using Type = __m512i;
    static constexpr int bytes = 64;
    static Type zero() { return _mm512_setzero_si512(); }
    static Type splat(int byte) { return _mm512_set1_epi8(char(byte)); }
    static Type table(const Table &values)
    {
        alignas(64) std::uint8_t bytes[64];
        const __m128i quarter = _mm_loadu_si128(reinterpret_cast<const __m128i *>(values.data()));
        for (int k = 0; k < 4; ++k)
            _mm_store_si128(reinterpret_cast<__m128i *>(bytes + 16 * k), quarter);
        return _mm512_load_si512(bytes);
    }
    static Type load(const std::uint8_t *p) { return _mm512_loadu_si512(p); }
    static bool bothAscii(Type input, Type previous)
    {
        return _mm512_movepi8_mask(_mm512_or_si512(input, previous)) == 0;
    }
    static bool isZero(Type v) { return _mm512_test_epi8_mask(v, v) == 0; }
    static Type lookup(Type table, Type halves) { return _mm512_shuffle_epi8(table, halves); }
    static Type shiftRight4(Type v) { return _mm512_srli_epi16(v, 4); }
    static Type subSaturated(Type a, Type b) { return _mm512_subs_epu8(a, b); }
    template<int N> static Type before(Type input, Type previous)
    {
        const __m512i quarterBefore = _mm512_permutex2var_epi64(
            previous, _mm512_set_epi64(13, 12, 11, 10, 9, 8, 7, 6), input);
        return _mm512_alignr_epi8(input, quarterBefore, 16 - N);
    }
};
#include "merge/text/Utf8ValidationKernel.h"
} // namespace avx512
TXTMERGE_TARGET_END

#endif

constexpr std::array<WayNeeds<Utf8Check>, 4> utf8Checks = {{
    {Utf8Check::Avx512, InstructionSet::Avx512bw},
    {Utf8Check::Avx2, InstructionSet::Avx2},
    {Utf8Check::Ssse3, InstructionSet::Ssse3},
    {Utf8Check::Scalar, InstructionSet::Baseline},
}};

} // namespace

bool isSupported(Utf8Check check)
{
    return isSupportedWay(utf8Checks, check);
}

bool isWellFormedUtf8(QByteArrayView bytes, Utf8Check check)
{
    const auto *p = reinterpret_cast<const std::uint8_t *>(bytes.data());
    const auto *end = p + bytes.size();
    switch (check) {
#if defined(TXTMERGE_HAVE_X86_KERNELS)
    case Utf8Check::Avx512:
        return avx512::isWellFormed(p, end);
    case Utf8Check::Avx2:
        return avx2::isWellFormed(p, end);
    case Utf8Check::Ssse3:
        return ssse3::isWellFormed(p, end);
#else
    case Utf8Check::Avx512:
    case Utf8Check::Avx2:
    case Utf8Check::Ssse3:
#endif
    case Utf8Check::Scalar:
        break;
    }
    return isWellFormedScalar(p, end);
}

bool isWellFormedUtf8(QByteArrayView bytes)
{
    static const Utf8Check fastest = fastestWay(utf8Checks);
    return isWellFormedUtf8(bytes, fastest);
}
