#include "merge/text/EncodingDetection.h"

#include "merge/text/CodePageIdentity.h"
#include "merge/text/Codec.h"
#include "merge/text/Utf16WithoutMark.h"
#include "merge/text/Utf8Validation.h"

#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

namespace {

// ICU's detector rates its best guess from 0 to 100; below this its guesses
// on short or mixed files are more often wrong than right.
constexpr int kLeastDetectorConfidence = 30;
// Fewer characters all in the rows of Hangul are as likely Chinese.
constexpr qsizetype kLeastHangulCharacters = 16;
// Enough for the statistics to tell the double-byte encodings apart.
constexpr qsizetype kGlanceBytes = 1024;

DetectedEncoding sure(int codePage)
{
    return {&Codec::forCodePage(codePage), true};
}

bool hasNonAscii(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const unsigned char *const end = p + bytes.size();
    for (; end - p >= 8; p += 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        if (word & 0x8080808080808080u)
            return true;
    }
    for (; p < end; ++p) {
        if (*p & 0x80)
            return true;
    }
    return false;
}

// In well-formed UTF-8, a byte from E0 on leads a character of three or four bytes.
bool hasThreeByteCharacter(QByteArrayView bytes)
{
    return std::any_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0xE0; });
}

bool readsAsciiAsItself(const Codec &codec)
{
    return codec.encoding() != Encoding::Unicode && codec.encoding() != Encoding::UnicodeBigEndian;
}

// Control characters other than tab, line and page breaks, and the end-of-file
// and escape of old DOS text, do not occur in text files.
bool hasStrayControl(QByteArrayView bytes)
{
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 && b != '\t' && b != '\n' && b != '\f' && b != '\r' && b != 0x1A && b != 0x1B)
            return true;
    }
    return false;
}

bool isMultiByteCodePage(int codePage)
{
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950
           || codePage == 54936;
}

// True when ICU decodes bytes in the code page without a fault and without a
// private-use character. A sequence cut by the end of a sample is no fault.
bool decodesCleanly(QByteArrayView bytes, int codePage, bool wholeFile)
{
    UErrorCode error = U_ZERO_ERROR;
    const std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(
        ucnv_open(icuConverterName(codePage), &error), ucnv_close);
    if (U_FAILURE(error))
        return false;
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                        &error);
    const char *source = bytes.data();
    const char *const end = source + bytes.size();
    UChar buffer[2048];
    for (;;) {
        UChar *target = buffer;
        error = U_ZERO_ERROR;
        ucnv_toUnicode(converter.get(), &target, buffer + std::size(buffer), &source, end, nullptr,
                       wholeFile, &error);
        for (const UChar *u = buffer; u < target; ++u) {
            if (*u >= 0xE000 && *u <= 0xF8FF)
                return false;
        }
        if (error != U_BUFFER_OVERFLOW_ERROR)
            return U_SUCCESS(error);
    }
}

enum class GbkFit { None, Unusual, Common };

struct GbkShape {
    GbkFit fit = GbkFit::Common;
    // Many characters led by 82 or 83: the kana of Shift_JIS, rare in GBK.
    bool kanaLike = false;
    // Characters of GB2312's first rows and symbols only: the Hangul of
    // EUC-KR (B0A1 to C8FE), where Chinese text soon uses later rows.
    bool hangulLike = false;
};

// Chinese text in GBK is made of GB2312 characters almost throughout. Big5,
// Shift_JIS or UTF-16 read as GBK fall mostly outside them, or into GBK's
// user-defined areas, which no text uses.
GbkShape gbkShape(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const unsigned char *const end = p + bytes.size();
    qsizetype characters = 0;
    qsizetype common = 0;
    qsizetype kana = 0;
    bool hangulRows = true;
    while (p < end) {
        const unsigned char lead = *p;
        if (lead < 0x81 || end - p < 2) {
            ++p;
            continue;
        }
        const unsigned char trail = p[1];
        if ((lead >= 0xA1 && lead <= 0xA7 && trail < 0xA1)
            || (((lead >= 0xAA && lead <= 0xAF) || lead >= 0xF8) && trail >= 0xA1))
            return {GbkFit::None, false};
        ++characters;
        common += lead <= 0xF7 && lead >= 0xA1 && trail >= 0xA1;
        kana += lead == 0x82 || lead == 0x83;
        hangulRows =
            hangulRows && ((lead >= 0xA1 && lead <= 0xAC) || (lead >= 0xB0 && lead <= 0xC8));
        // The four-byte characters of GB18030 have a digit second.
        p += trail >= 0x30 && trail <= 0x39 ? 4 : 2;
    }
    return {common >= characters * 4 / 5 ? GbkFit::Common : GbkFit::Unusual,
            kana >= characters / 5 && kana > 0, hangulRows && characters >= kLeastHangulCharacters};
}

// bytes up to the last byte that cannot be the second of a double-byte
// character, so that the code-page tables see no character cut in two.
QByteArrayView withoutCutCharacter(QByteArrayView sample)
{
    qsizetype end = sample.size();
    while (end > 0 && static_cast<unsigned char>(sample[end - 1]) >= 0x40)
        --end;
    return end > 0 ? sample.first(end) : sample;
}

// The locale's code page is looked up in its table, which a merge into
// "ANSI" makes anyway; making one for another code page costs more than
// decoding many samples.
bool formsOnlyCharacters(QByteArrayView sample, int codePage, bool wholeFile, bool localeTable)
{
    if (!localeTable || codePage == 54936)
        return decodesCleanly(sample, codePage, wholeFile);
    const CodePageIdentity *identity = CodePageIdentity::forCodec(Codec::forCodePage(codePage));
    return identity->roundTrips(wholeFile ? sample : withoutCutCharacter(sample));
}

// The multi-byte code page that reads sample without a fault: codePage, or
// for GBK, GB18030, which is GBK with four-byte characters for all the rest
// of Unicode. GBK must fit at least as well as least.
std::optional<int> multiByteCodePage(QByteArrayView sample, int codePage, bool wholeFile,
                                     GbkFit least, bool localeTable)
{
    const bool gbk = codePage == 936 || codePage == 54936;
    if (gbk && least != GbkFit::None && gbkShape(sample).fit < least)
        return std::nullopt;
    if (formsOnlyCharacters(sample, codePage, wholeFile, localeTable))
        return codePage;
    if (codePage == 936 && formsOnlyCharacters(sample, 54936, wholeFile, false))
        return 54936;
    return std::nullopt;
}

int codePageOfCharset(const char *name)
{
    static const struct {
        const char *charset;
        int codePage;
    } charsets[] = {
        {"GB18030", 936},       {"Big5", 950},          {"Shift_JIS", 932},
        {"EUC-KR", 949},        {"UTF-16LE", 1200},     {"UTF-16BE", 1201},
        {"ISO-8859-1", 1252},   {"windows-1252", 1252}, {"ISO-8859-2", 1250},
        {"windows-1250", 1250}, {"windows-1251", 1251}, {"ISO-8859-7", 1253},
        {"windows-1253", 1253}, {"ISO-8859-9", 1254},   {"windows-1254", 1254},
        {"ISO-8859-8", 1255},   {"ISO-8859-8-I", 1255}, {"windows-1255", 1255},
        {"windows-1256", 1256},
    };
    for (const auto &entry : charsets) {
        if (std::strcmp(entry.charset, name) == 0)
            return entry.codePage;
    }
    return 0;
}

// ICU's statistical guesses, best first, the first that the bytes bear out.
std::optional<int> statisticalCodePage(QByteArrayView sample, bool wholeFile)
{
    UErrorCode error = U_ZERO_ERROR;
    const std::unique_ptr<UCharsetDetector, decltype(&ucsdet_close)> detector(ucsdet_open(&error),
                                                                              ucsdet_close);
    ucsdet_setText(detector.get(), sample.data(), int32_t(sample.size()), &error);
    int32_t count = 0;
    const UCharsetMatch **matches = ucsdet_detectAll(detector.get(), &count, &error);
    if (U_FAILURE(error))
        return std::nullopt;
    for (int32_t i = 0; i < count; ++i) {
        if (ucsdet_getConfidence(matches[i], &error) < kLeastDetectorConfidence)
            break;
        const int codePage = codePageOfCharset(ucsdet_getName(matches[i], &error));
        if (U_FAILURE(error))
            return std::nullopt;
        if (codePage == 1200 || codePage == 1201) {
            if (couldBeUtf16Text(sample, codePage == 1201))
                return codePage;
        } else if (isMultiByteCodePage(codePage)) {
            if (const std::optional<int> found =
                    multiByteCodePage(sample, codePage, wholeFile, GbkFit::Unusual, false))
                return found;
        } else if (codePage != 0 && decodesCleanly(sample, codePage, wholeFile)) {
            return codePage;
        }
    }
    return std::nullopt;
}

// sample without a sequence cut by its end.
QByteArrayView withoutCutUtf8(QByteArrayView sample)
{
    qsizetype end = sample.size();
    qsizetype back = 0;
    while (back < 3 && end - back > 0
           && (static_cast<unsigned char>(sample[end - back - 1]) & 0xC0) == 0x80)
        ++back;
    if (end - back > 0 && static_cast<unsigned char>(sample[end - back - 1]) >= 0xC0)
        return sample.first(end - back - 1);
    return sample;
}

// Whether the whole file is well-formed UTF-8, as the caller knows it or as
// the sample shows at once for most files that are not.
bool isUtf8(QByteArrayView bytes, QByteArrayView sample, std::optional<bool> known)
{
    if (known)
        return *known;
    if (sample.size() < bytes.size() && !isWellFormedUtf8(withoutCutUtf8(sample)))
        return false;
    return isWellFormedUtf8(bytes);
}

} // namespace

DetectedEncoding detectEncoding(QByteArrayView bytes, const Codec &outputCodec, int localeCodePage,
                                std::optional<bool> wellFormedUtf8)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return sure(65001);
    if (bytes.startsWith("\xFF\xFE"))
        return sure(1200);
    if (bytes.startsWith("\xFE\xFF"))
        return sure(1201);

    const QByteArrayView sample = bytes.first(std::min(bytes.size(), kDetectionSampleBytes));
    const bool wholeFile = sample.size() == bytes.size();
    const bool localeMultiByte = isMultiByteCodePage(localeCodePage);
    if (!hasNonAscii(bytes)) {
        if (!bytes.contains('\0'))
            return {readsAsciiAsItself(outputCodec) ? &outputCodec
                                                    : &Codec::forEncoding(Encoding::Ascii),
                    true};
    } else if (isUtf8(bytes, sample, wellFormedUtf8) && !bytes.contains('\0')) {
        // Chinese takes three bytes a character in UTF-8. A short file of
        // only two-byte characters (accented letters, or a few GBK
        // characters that happen to look like them) may be either: the
        // output's codec decides, where it is one of the two.
        if (hasThreeByteCharacter(bytes) || !localeMultiByte
            || !multiByteCodePage(sample, localeCodePage, wholeFile, GbkFit::Common, true))
            return sure(65001);
        const bool outputIsOne =
            outputCodec.codePage() == 65001 || outputCodec.codePage() == localeCodePage;
        return {outputIsOne ? &outputCodec : &Codec::forCodePage(65001), false};
    }

    // From here on only the sample counts.
    const bool nul = sample.contains('\0');
    if (const std::optional<bool> bigEndian = utf16ByZeros(sample))
        return sure(*bigEndian ? 1201 : 1200);
    const bool textLike = !hasStrayControl(sample);
    if (textLike && localeMultiByte) {
        const bool gbk = localeCodePage == 936;
        const GbkShape shape = gbk ? gbkShape(sample) : GbkShape();
        if (const std::optional<int> found =
                shape.fit == GbkFit::None
                    ? std::nullopt
                    : multiByteCodePage(sample, localeCodePage, wholeFile, GbkFit::None, true)) {
            if (shape.fit == GbkFit::Common && !shape.hangulLike)
                return sure(*found);
            // Rare characters, or only the rows of Hangul: another encoding
            // may happen to fit.
            if (const std::optional<bool> bigEndian = cjkUtf16Order(sample))
                return sure(*bigEndian ? 1201 : 1200);
            if (shape.kanaLike || shape.hangulLike) {
                const QByteArrayView glance = sample.first(std::min(sample.size(), kGlanceBytes));
                const std::optional<int> other =
                    statisticalCodePage(glance, wholeFile && glance.size() == sample.size());
                if (other && isMultiByteCodePage(*other) && *other != 936 && *other != 54936)
                    return sure(*other);
            }
            return sure(*found);
        }
    }
    if (!nul) {
        if (const std::optional<bool> bigEndian = cjkUtf16Order(sample))
            return sure(*bigEndian ? 1201 : 1200);
    }
    if (textLike) {
        if (const std::optional<int> found = statisticalCodePage(sample, wholeFile))
            return sure(*found);
        if (!localeMultiByte)
            return sure(localeCodePage);
    }
    return {&outputCodec, false};
}
