#include "merge/text/Utf16WithoutMark.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <bitset>
#include <memory>

namespace {

// UTF-16 without a mark and without a single ASCII character: this share of
// its units must lie in the blocks Chinese text is written with.
constexpr double kLeastCjkShare = 0.95;
// UTF-16 with zero bytes: this share of its units must be letters, digits,
// punctuation or spaces.
constexpr double kLeastUtf16TextShare = 0.6;
// UTF-16 of Chinese without a single ASCII character: this share of its
// ideographs must be common ones. Shift_JIS kana read as UTF-16 big-endian
// give ideographs too (パ 8370 is 荰), but rare ones.
constexpr double kLeastCommonIdeographShare = 0.8;

char16_t unitAt(QByteArrayView bytes, qsizetype unit, bool bigEndian)
{
    const auto first = static_cast<unsigned char>(bytes[2 * unit]);
    const auto second = static_cast<unsigned char>(bytes[2 * unit + 1]);
    return bigEndian ? char16_t(first << 8 | second) : char16_t(second << 8 | first);
}

constexpr char16_t kFirstIdeograph = 0x4E00;
constexpr char16_t kLastIdeograph = 0x9FFF;

// The ideographs of GB2312 (the characters of Simplified Chinese text), of
// Big5's frequent level (those of Traditional Chinese text) and of JIS
// level 1 (Japanese kanji), as ICU's tables place them.
class CommonIdeographs {
public:
    CommonIdeographs()
    {
        add("windows-936", 0xB0, 0xF7, 0xA1);
        add("windows-950", 0xA4, 0xC6, 0x40);
        add("windows-932", 0x88, 0x98, 0x40);
    }
    bool contains(char16_t u) const { return m_bits[u - kFirstIdeograph]; }

private:
    void add(const char *converterName, unsigned char firstLead, unsigned char lastLead,
             unsigned char firstTrail)
    {
        UErrorCode error = U_ZERO_ERROR;
        const std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(
            ucnv_open(converterName, &error), ucnv_close);
        if (U_FAILURE(error))
            return;
        for (char16_t u = kFirstIdeograph; u <= kLastIdeograph; ++u) {
            char bytes[4];
            error = U_ZERO_ERROR;
            const int32_t length =
                ucnv_fromUChars(converter.get(), bytes, sizeof bytes, &u, 1, &error);
            const auto lead = static_cast<unsigned char>(bytes[0]);
            const auto trail = static_cast<unsigned char>(bytes[1]);
            if (U_SUCCESS(error) && length == 2 && lead >= firstLead && lead <= lastLead
                && trail >= firstTrail)
                m_bits[u - kFirstIdeograph] = true;
        }
    }

    std::bitset<kLastIdeograph - kFirstIdeograph + 1> m_bits;
};

// The share of the ideographs among the units that are common ones; 1
// without ideographs.
double commonIdeographShare(QByteArrayView bytes, bool bigEndian)
{
    static const CommonIdeographs common;
    qsizetype ideographs = 0;
    qsizetype found = 0;
    for (qsizetype i = 0; i < bytes.size() / 2; ++i) {
        const char16_t u = unitAt(bytes, i, bigEndian);
        if (u >= kFirstIdeograph && u <= kLastIdeograph) {
            ++ideographs;
            found += common.contains(u);
        }
    }
    return ideographs ? double(found) / double(ideographs) : 1.0;
}

// The blocks Chinese text is written with. Korean and other scripts are left
// out: GBK read as UTF-16 gives Hangul syllables as often as anything.
bool isCjkTextUnit(char16_t u)
{
    return (u >= 0x20 && u < 0x7F) || u == '\t' || u == '\n' || u == '\r'
           || (u >= 0x2010 && u <= 0x206F)  // general punctuation: “ ” — …
           || (u >= 0x2100 && u <= 0x27BF)  // symbols, arrows, box drawing: ─ │ ┌
           || (u >= 0x3000 && u <= 0x30FF)  // CJK punctuation, kana
           || (u >= 0x4E00 && u <= 0x9FFF)  // CJK unified ideographs
           || (u >= 0xFF00 && u <= 0xFFEF); // full-width forms: ，！？
}

// The letters of the world's common scripts as well.
bool isTextUnit(char16_t u)
{
    return isCjkTextUnit(u) || (u >= 0xA0 && u <= 0x6FF) // Latin to Arabic
           || (u >= 0x0E00 && u <= 0x0E7F)               // Thai
           || (u >= 0x1E00 && u <= 0x1FFF)               // Vietnamese, Greek
           || (u >= 0xAC00 && u <= 0xD7A3);              // Hangul syllables
}

// The share of the units that are text of the kind asked for, or nothing
// when the units cannot be text: an unpaired surrogate, a non-character, a
// control (but escape, which colours text for terminals).
std::optional<double> unitShare(QByteArrayView bytes, bool bigEndian, bool (*wanted)(char16_t))
{
    const qsizetype units = bytes.size() / 2;
    if (units == 0)
        return std::nullopt;
    qsizetype textLike = 0;
    for (qsizetype i = 0; i < units; ++i) {
        const char16_t u = unitAt(bytes, i, bigEndian);
        if (u >= 0xD800 && u <= 0xDBFF) {
            // A pair cut by the end of a sample is no fault.
            if (i + 1 == units)
                break;
            const char16_t low = unitAt(bytes, ++i, bigEndian);
            if (low < 0xDC00 || low > 0xDFFF)
                return std::nullopt;
            textLike += 2;
            continue;
        }
        if ((u >= 0xDC00 && u <= 0xDFFF) || u == 0xFFFE || u == 0xFFFF
            || (u < 0x20 && u != '\t' && u != '\n' && u != '\f' && u != '\r' && u != 0x1B))
            return std::nullopt;
        textLike += wanted(u);
    }
    return double(textLike) / double(units);
}

} // namespace

// Which order it is, the units tell where the zero bytes alone could not
// (a file of CJK characters with U+4E00 and no ASCII).
std::optional<bool> utf16ByZeros(QByteArrayView sample)
{
    const qsizetype size = sample.size() / 2 * 2;
    qsizetype evenZeros = 0;
    qsizetype oddZeros = 0;
    for (qsizetype i = 0; i < size; i += 2) {
        evenZeros += sample[i] == 0;
        oddZeros += sample[i + 1] == 0;
    }
    if (evenZeros + oddZeros == 0)
        return std::nullopt;
    const std::optional<double> little = unitShare(sample.first(size), false, isTextUnit);
    const std::optional<double> big = unitShare(sample.first(size), true, isTextUnit);
    const double littleShare = little.value_or(-1);
    const double bigShare = big.value_or(-1);
    if (std::max(littleShare, bigShare) < kLeastUtf16TextShare)
        return std::nullopt;
    if (littleShare != bigShare)
        return bigShare > littleShare;
    return evenZeros > oddZeros;
}

bool couldBeUtf16Text(QByteArrayView bytes, bool bigEndian)
{
    return unitShare(bytes, bigEndian, isTextUnit).has_value();
}

std::optional<bool> cjkUtf16Order(QByteArrayView sample)
{
    if (sample.size() % 2 != 0)
        return std::nullopt;
    for (const bool bigEndian : {false, true}) {
        const std::optional<double> share = unitShare(sample, bigEndian, isCjkTextUnit);
        if (share && *share >= kLeastCjkShare
            && commonIdeographShare(sample, bigEndian) >= kLeastCommonIdeographShare)
            return bigEndian;
    }
    return std::nullopt;
}
