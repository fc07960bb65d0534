#include "merge/Utf8Validation.h"

#include <array>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TXTMERGE_HAVE_SSSE3_PATH 1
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

#if defined(TXTMERGE_HAVE_SSSE3_PATH)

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

// Sixteen bytes at a time by table lookups on the high and low halves of each
// byte and of the byte before it (the method of Keiser and Lemire, "Validating
// UTF-8 in less than one instruction per byte"). Each bit of the tables names
// one way a pair of bytes can be wrong.
constexpr std::uint8_t kTooShort = 1 << 0;  // lead, then no continuation
constexpr std::uint8_t kTooLong = 1 << 1;   // ASCII, then a continuation
constexpr std::uint8_t kOverlong3 = 1 << 2; // E0 80..9F
constexpr std::uint8_t kTooLarge = 1 << 3;  // F4 90.. and F5..
constexpr std::uint8_t kSurrogate = 1 << 4; // ED A0..BF
constexpr std::uint8_t kOverlong2 = 1 << 5; // C0, C1
constexpr std::uint8_t kTooLarge1000 = 1 << 6;
constexpr std::uint8_t kOverlong4 = 1 << 6; // F0 80..8F
constexpr std::uint8_t kTwoConts = 1 << 7;  // continuation after continuation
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

__attribute__((target("ssse3"))) __m128i table(const Table &values)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(values.data()));
}

__attribute__((target("ssse3"))) bool isWellFormedSsse3(const std::uint8_t *p,
                                                        const std::uint8_t *end)
{
    const __m128i byte1High = table(kByte1High);
    const __m128i byte1Low = table(kByte1Low);
    const __m128i byte2High = table(kByte2High);
    const __m128i lowNibble = _mm_set1_epi8(0x0F);
    const __m128i thirdByteFloor = _mm_set1_epi8(char(0xE0 - 0x80));
    const __m128i fourthByteFloor = _mm_set1_epi8(char(0xF0 - 0x80));
    const __m128i highBit = _mm_set1_epi8(char(0x80));

    const std::uint8_t *const start = p;
    __m128i previous = _mm_setzero_si128();
    __m128i error = _mm_setzero_si128();
    for (; end - p >= 16; p += 16) {
        const __m128i input = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        if (_mm_movemask_epi8(input) == 0 && _mm_movemask_epi8(previous) == 0) {
            previous = input;
            continue;
        }
        const __m128i prev1 = _mm_alignr_epi8(input, previous, 15);
        const __m128i prev2 = _mm_alignr_epi8(input, previous, 14);
        const __m128i prev3 = _mm_alignr_epi8(input, previous, 13);
        const __m128i special = _mm_and_si128(
            _mm_and_si128(
                _mm_shuffle_epi8(byte1High, _mm_and_si128(_mm_srli_epi16(prev1, 4), lowNibble)),
                _mm_shuffle_epi8(byte1Low, _mm_and_si128(prev1, lowNibble))),
            _mm_shuffle_epi8(byte2High, _mm_and_si128(_mm_srli_epi16(input, 4), lowNibble)));
        const __m128i mustBeContinuation =
            _mm_and_si128(_mm_or_si128(_mm_subs_epu8(prev2, thirdByteFloor),
                                       _mm_subs_epu8(prev3, fourthByteFloor)),
                          highBit);
        error = _mm_or_si128(error, _mm_xor_si128(mustBeContinuation, special));
        previous = input;
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(error, _mm_setzero_si128())) != 0xFFFF)
        return false;
    return isWellFormedTail(start, p, end);
}

// The same tables, 32 bytes at a time. The shuffles look up within each
// 16-byte half, so every table is given twice; the bytes before the block
// come from across the halves.
__attribute__((target("avx2"))) __m256i table2(__m128i half)
{
    return _mm256_broadcastsi128_si256(half);
}

template<int N> __attribute__((target("avx2"))) __m256i before(__m256i input, __m256i previous)
{
    const __m256i straddling = _mm256_permute2x128_si256(previous, input, 0x21);
    return _mm256_alignr_epi8(input, straddling, 16 - N);
}

__attribute__((target("avx2"))) bool isWellFormedAvx2(const std::uint8_t *p,
                                                      const std::uint8_t *end)
{
    const __m256i byte1High = table2(table(kByte1High));
    const __m256i byte1Low = table2(table(kByte1Low));
    const __m256i byte2High = table2(table(kByte2High));
    const __m256i lowNibble = _mm256_set1_epi8(0x0F);
    const __m256i thirdByteFloor = _mm256_set1_epi8(char(0xE0 - 0x80));
    const __m256i fourthByteFloor = _mm256_set1_epi8(char(0xF0 - 0x80));
    const __m256i highBit = _mm256_set1_epi8(char(0x80));

    const std::uint8_t *const start = p;
    __m256i previous = _mm256_setzero_si256();
    __m256i error = _mm256_setzero_si256();
    for (; end - p >= 32; p += 32) {
        const __m256i input = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
        if (_mm256_movemask_epi8(_mm256_or_si256(input, previous)) == 0) {
            previous = input;
            continue;
        }
        const __m256i prev1 = before<1>(input, previous);
        const __m256i prev2 = before<2>(input, previous);
        const __m256i prev3 = before<3>(input, previous);
        const __m256i special = _mm256_and_si256(
            _mm256_and_si256(
                _mm256_shuffle_epi8(byte1High,
                                    _mm256_and_si256(_mm256_srli_epi16(prev1, 4), lowNibble)),
                _mm256_shuffle_epi8(byte1Low, _mm256_and_si256(prev1, lowNibble))),
            _mm256_shuffle_epi8(byte2High,
                                _mm256_and_si256(_mm256_srli_epi16(input, 4), lowNibble)));
        const __m256i mustBeContinuation =
            _mm256_and_si256(_mm256_or_si256(_mm256_subs_epu8(prev2, thirdByteFloor),
                                             _mm256_subs_epu8(prev3, fourthByteFloor)),
                             highBit);
        error = _mm256_or_si256(error, _mm256_xor_si256(mustBeContinuation, special));
        previous = input;
    }
    if (!_mm256_testz_si256(error, error))
        return false;
    return isWellFormedTail(start, p, end);
}

// The same, 64 bytes at a time; the bytes before each 16-byte quarter come
// from the quarter before it, or from the last quarter of the block before.
__attribute__((target("avx512bw"))) __m512i table4(__m128i quarter)
{
    alignas(64) std::uint8_t bytes[64];
    for (int k = 0; k < 4; ++k)
        _mm_store_si128(reinterpret_cast<__m128i *>(bytes + 16 * k), quarter);
    return _mm512_load_si512(bytes);
}

template<int N>
__attribute__((target("avx512bw"))) __m512i before512(__m512i input, __m512i previous)
{
    const __m512i quarterBefore =
        _mm512_permutex2var_epi64(previous, _mm512_set_epi64(13, 12, 11, 10, 9, 8, 7, 6), input);
    return _mm512_alignr_epi8(input, quarterBefore, 16 - N);
}

__attribute__((target("avx512bw"))) bool isWellFormedAvx512(const std::uint8_t *p,
                                                            const std::uint8_t *end)
{
    const __m512i byte1High = table4(table(kByte1High));
    const __m512i byte1Low = table4(table(kByte1Low));
    const __m512i byte2High = table4(table(kByte2High));
    const __m512i lowNibble = _mm512_set1_epi8(0x0F);
    const __m512i thirdByteFloor = _mm512_set1_epi8(char(0xE0 - 0x80));
    const __m512i fourthByteFloor = _mm512_set1_epi8(char(0xF0 - 0x80));
    const __m512i highBit = _mm512_set1_epi8(char(0x80));

    const std::uint8_t *const start = p;
    __m512i previous = _mm512_setzero_si512();
    __m512i error = _mm512_setzero_si512();
    for (; end - p >= 64; p += 64) {
        const __m512i input = _mm512_loadu_si512(p);
        if (_mm512_movepi8_mask(_mm512_or_si512(input, previous)) == 0) {
            previous = input;
            continue;
        }
        const __m512i prev1 = before512<1>(input, previous);
        const __m512i prev2 = before512<2>(input, previous);
        const __m512i prev3 = before512<3>(input, previous);
        const __m512i special = _mm512_and_si512(
            _mm512_and_si512(
                _mm512_shuffle_epi8(byte1High,
                                    _mm512_and_si512(_mm512_srli_epi16(prev1, 4), lowNibble)),
                _mm512_shuffle_epi8(byte1Low, _mm512_and_si512(prev1, lowNibble))),
            _mm512_shuffle_epi8(byte2High,
                                _mm512_and_si512(_mm512_srli_epi16(input, 4), lowNibble)));
        const __m512i mustBeContinuation =
            _mm512_and_si512(_mm512_or_si512(_mm512_subs_epu8(prev2, thirdByteFloor),
                                             _mm512_subs_epu8(prev3, fourthByteFloor)),
                             highBit);
        error = _mm512_or_si512(error, _mm512_xor_si512(mustBeContinuation, special));
        previous = input;
    }
    if (_mm512_test_epi8_mask(error, error) != 0)
        return false;
    return isWellFormedTail(start, p, end);
}

#endif

} // namespace

bool isSupported(Utf8Check check)
{
    switch (check) {
    case Utf8Check::Scalar:
        return true;
#if defined(TXTMERGE_HAVE_SSSE3_PATH)
    case Utf8Check::Ssse3:
        return __builtin_cpu_supports("ssse3");
    case Utf8Check::Avx2:
        return __builtin_cpu_supports("avx2");
    case Utf8Check::Avx512:
        return __builtin_cpu_supports("avx512bw");
#else
    case Utf8Check::Ssse3:
    case Utf8Check::Avx2:
    case Utf8Check::Avx512:
        return false;
#endif
    }
    return false;
}

bool isWellFormedUtf8(QByteArrayView bytes, Utf8Check check)
{
    const auto *p = reinterpret_cast<const std::uint8_t *>(bytes.data());
    const auto *end = p + bytes.size();
    switch (check) {
#if defined(TXTMERGE_HAVE_SSSE3_PATH)
    case Utf8Check::Avx512:
        return isWellFormedAvx512(p, end);
    case Utf8Check::Avx2:
        return isWellFormedAvx2(p, end);
    case Utf8Check::Ssse3:
        return isWellFormedSsse3(p, end);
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
    static const Utf8Check fastest = []() {
        for (const Utf8Check check : {Utf8Check::Avx512, Utf8Check::Avx2, Utf8Check::Ssse3}) {
            if (isSupported(check))
                return check;
        }
        return Utf8Check::Scalar;
    }();
    return isWellFormedUtf8(bytes, fastest);
}
