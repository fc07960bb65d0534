#include "merge/text/Utf8Validation.h"

#include "merge/base/SimdDispatch.h"
#include "merge/base/SimdVectors.h"

#include <array>
#include <cstdint>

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

// The kernel once for each instruction set it is written for.
#define TXTMERGE_KERNEL_FROM_SSSE3
#define TXTMERGE_KERNEL "merge/text/Utf8ValidationKernel.h"
#include "merge/base/SimdKernelCopies.h"
#undef TXTMERGE_KERNEL
#undef TXTMERGE_KERNEL_FROM_SSSE3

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
