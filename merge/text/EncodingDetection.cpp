#include "merge/text/EncodingDetection.h"

#include "merge/text/CodePageIdentity.h"
#include "merge/text/Codec.h"
#include "merge/text/DoubleByteShape.h"
#include "merge/text/Utf.h"
#include "merge/text/Utf16WithoutMark.h"
#include "merge/text/Utf8Validation.h"
#include "merge/text/WesternText.h"
#include "merge/text/WholeFileFacts.h"

#include <uchardet.h>
#include <unicode/ucnv.h>
#include <unicode/ucsdet.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <type_traits>

namespace {

// ICU's detector rates its best guess from 0 to 100; below this its guesses
// on short or mixed files are more often wrong than right.
constexpr int kLeastDetectorConfidence = 30;
// A file that is UTF-8 but for at most this many ill-formed subparts, with
// kWellFormedPerIllFormed times as many well-formed characters beyond ASCII,
// is UTF-8 with a few stray bytes: text in a double-byte code page read as
// UTF-8 has an ill-formed subpart every few characters.
constexpr qsizetype kFewIllFormed = 8;
constexpr qsizetype kWellFormedPerIllFormed = 8;
// Where a file's first byte beyond ASCII comes later than this, the sample
// starts this far before it.
constexpr qsizetype kAsciiBeforeSample = 256;
// Enough for the statistics to tell the double-byte encodings apart.
constexpr qsizetype kGlanceBytes = 1024;

DetectedEncoding sure(int codePage)
{
    return {&Codec::forCodePage(codePage), true};
}

// UTF-7 takes "+" as the start of a base64 run.
bool readsAsciiAsItself(const Codec &codec)
{
    return codec.encoding() != Encoding::Unicode && codec.encoding() != Encoding::UnicodeBigEndian
           && codec.encoding() != Encoding::Utf7;
}

bool isLatinCodePage(int codePage)
{
    return codePage == 1250 || codePage == 1252 || codePage == 1254 || codePage == 1257
           || codePage == 1258;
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
           || codePage == 54936 || codePage == 51932;
}

// True when ICU decodes bytes in the code page without a fault and without a
// private-use character. A character cut by the end of the bytes is no
// fault, at a file's end as in a sample: chapters split by size and
// downloads cut short end so, and their one cut character is read as a
// replacement character like any byte that is not text.
bool decodesCleanly(QByteArrayView bytes, int codePage)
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
        // Not flushed: ICU keeps a cut last character to itself.
        ucnv_toUnicode(converter.get(), &target, buffer + std::size(buffer), &source, end, nullptr,
                       false, &error);
        for (const UChar *u = buffer; u < target; ++u) {
            if (*u >= 0xE000 && *u <= 0xF8FF)
                return false;
        }
        if (error != U_BUFFER_OVERFLOW_ERROR)
            return U_SUCCESS(error);
    }
}

// Where bytes up to the last that cannot be the second of a double-byte
// character end: the code-page tables see no character cut in two before
// it.
qsizetype lastCharacterBoundary(QByteArrayView bytes)
{
    qsizetype end = bytes.size();
    while (end > 0 && static_cast<unsigned char>(bytes[end - 1]) >= 0x40)
        --end;
    return end;
}

// The locale's code page is looked up in its table, which a merge into
// "ANSI" makes anyway; making one for another code page costs more than
// decoding many samples.
bool formsOnlyCharacters(QByteArrayView sample, int codePage, bool localeTable)
{
    if (!localeTable || codePage == 54936)
        return decodesCleanly(sample, codePage);
    const CodePageIdentity *identity = CodePageIdentity::forCodec(Codec::forCodePage(codePage));
    // The table for the bulk; ICU, which forgives a cut end, for the few
    // bytes after the last boundary.
    const qsizetype boundary = lastCharacterBoundary(sample);
    return identity->roundTrips(sample.first(boundary))
           && decodesCleanly(sample.sliced(boundary), codePage);
}

// The multi-byte code page that reads sample without a fault: codePage, or
// for GBK, GB18030, which is GBK with four-byte characters for all the rest
// of Unicode. GBK must fit at least as well as least.
std::optional<int> multiByteCodePage(QByteArrayView sample, int codePage, GbkShape::Fit least,
                                     bool localeTable)
{
    const bool gbk = codePage == 936 || codePage == 54936;
    if (gbk && least != GbkShape::Fit::None && gbkShape(sample).fit < least)
        return std::nullopt;
    if (formsOnlyCharacters(sample, codePage, localeTable))
        return codePage;
    if (codePage == 936 && formsOnlyCharacters(sample, 54936, false))
        return 54936;
    return std::nullopt;
}

// A charset's name as ICU's detector or uchardet spell it, letter case
// aside; 0 for none of ours.
int codePageOfCharset(const char *name)
{
    static const struct {
        const char *charset;
        int codePage;
    } charsets[] = {
        {"GB18030", 936},       {"Big5", 950},          {"Shift_JIS", 932},
        {"EUC-JP", 51932},      {"EUC-KR", 949},        {"UHC", 949},
        {"UTF-16LE", 1200},     {"UTF-16BE", 1201},     {"ISO-8859-1", 1252},
        {"ISO-8859-15", 1252},  {"windows-1252", 1252}, {"ISO-8859-2", 1250},
        {"windows-1250", 1250}, {"windows-1251", 1251}, {"ISO-8859-7", 1253},
        {"windows-1253", 1253}, {"ISO-8859-9", 1254},   {"windows-1254", 1254},
        {"ISO-8859-8", 1255},   {"ISO-8859-8-I", 1255}, {"windows-1255", 1255},
        {"windows-1256", 1256}, {"windows-1257", 1257}, {"ISO-8859-13", 1257},
        {"TIS-620", 874},       {"windows-1258", 1258},
    };
    for (const auto &entry : charsets) {
        if (name && QByteArrayView(name).compare(entry.charset, Qt::CaseInsensitive) == 0)
            return entry.codePage;
    }
    return 0;
}

// codePage where the bytes bear a detector's guess out.
std::optional<int> borneOut(QByteArrayView sample, int codePage)
{
    if (codePage == 1200 || codePage == 1201) {
        if (couldBeUtf16Text(sample, codePage == 1201))
            return codePage;
    } else if (isMultiByteCodePage(codePage)) {
        return multiByteCodePage(sample, codePage, GbkShape::Fit::Unusual, false);
    } else if (codePage != 0 && decodesCleanly(sample, codePage)) {
        return codePage;
    }
    return std::nullopt;
}

int uchardetCodePage(QByteArrayView sample)
{
    const std::unique_ptr<std::remove_pointer_t<uchardet_t>, decltype(&uchardet_delete)> detector(
        uchardet_new(), uchardet_delete);
    if (uchardet_handle_data(detector.get(), sample.data(), size_t(sample.size())) != 0)
        return 0;
    uchardet_data_end(detector.get());
    return codePageOfCharset(uchardet_get_charset(detector.get()));
}

// The guesses of uchardet and ICU's detector: the first that the bytes bear
// out. Measured on real text, uchardet tells short Japanese, Korean and
// Chinese files best, ICU's detector the single-byte pages of Western ones.
std::optional<int> statisticalCodePage(QByteArrayView sample)
{
    const int guess = uchardetCodePage(sample);
    if (isMultiByteCodePage(guess)) {
        if (const std::optional<int> found = borneOut(sample, guess))
            return found;
    }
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
        if (const std::optional<int> found = borneOut(sample, codePage))
            return found;
    }
    return isMultiByteCodePage(guess) ? std::nullopt : borneOut(sample, guess);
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

// The bytes of a file in memory, handed over without copying them.
class BytesInMemory : public DetectionBytes {
public:
    explicit BytesInMemory(QByteArrayView bytes)
        : m_bytes(bytes)
    {
    }
    QByteArrayView at(qint64 offset, qsizetype size) override
    {
        if (offset >= m_bytes.size())
            return {};
        return m_bytes.sliced(qsizetype(offset), std::min<qint64>(size, m_bytes.size() - offset));
    }

private:
    QByteArrayView m_bytes;
};

enum class Utf8Fit { No, WellFormed, ButForAFewBytes };

// Whether the whole file is UTF-8: well-formed, as the caller knows it or as
// the sample shows at once for most files that are not; or well-formed but
// for a character cut at its end or a few stray bytes among many
// well-formed characters beyond ASCII.
Utf8Fit utf8Fit(WholeFileFacts &file, QByteArrayView sample, std::optional<bool> known)
{
    if (known == true)
        return Utf8Fit::WellFormed;
    // Text in another encoding shows itself within its first characters.
    if (utf8Census(sample, kFewIllFormed).illFormed > kFewIllFormed)
        return Utf8Fit::No;
    if (!known && file.isWellFormedUtf8())
        return Utf8Fit::WellFormed;
    const Utf8Census census = file.utf8Census(kFewIllFormed);
    if (census.illFormed == 0)
        return census.cutAtEnd ? Utf8Fit::ButForAFewBytes : Utf8Fit::WellFormed;
    if (census.illFormed > kFewIllFormed
        || census.multiByte < census.illFormed * kWellFormedPerIllFormed)
        return Utf8Fit::No;
    return Utf8Fit::ButForAFewBytes;
}

// GB18030 where GBK was found: its superset, which reads every GBK
// character alike and the rest of Unicode besides, so that a character
// beyond GBK after the sample is read too. Only the one-byte euro sign of
// Windows' GBK (80), and FF, are GBK's alone.
DetectedEncoding widenedGbk(DetectedEncoding found, QByteArrayView sample)
{
    if (!found.confident || found.codec->codePage() != 936)
        return found;
    const auto *p = reinterpret_cast<const unsigned char *>(sample.data());
    const unsigned char *const end = p + sample.size();
    while (p < end) {
        if (*p == 0x80 || *p == 0xFF)
            return found;
        p += *p > 0x80 ? 2 : 1;
    }
    return sure(54936);
}

// Past the mark and the UTF-8 and ASCII checks.
DetectedEncoding detectInSample(QByteArrayView sample, const Codec &outputCodec, int localeCodePage)
{
    const bool localeMultiByte = isMultiByteCodePage(localeCodePage);
    const bool nul = sample.contains('\0');
    if (const std::optional<bool> bigEndian = utf16ByZeros(sample))
        return sure(*bigEndian ? 1201 : 1200);
    const bool textLike = !hasStrayControl(sample);
    // Western letters among ASCII ones are not double-byte characters; the
    // statistics below tell which page.
    const bool western = textLike && looksWestern(sample, false);
    if (textLike && localeMultiByte && !western) {
        const bool gbk = localeCodePage == 936;
        const GbkShape shape = gbk ? gbkShape(sample) : GbkShape();
        // Big5 read as GBK has rare characters or user-defined ones.
        if (gbk && shape.fit != GbkShape::Fit::Common && looksLikeBig5(sample)
            && formsOnlyCharacters(sample, 950, false))
            return sure(950);
        if (const std::optional<int> found =
                shape.fit == GbkShape::Fit::None
                    ? std::nullopt
                    : multiByteCodePage(sample, localeCodePage, GbkShape::Fit::None, true)) {
            const bool otherScript = shape.kanaLike || shape.eucKanaLike || shape.hangulLike;
            if (shape.fit == GbkShape::Fit::Common && !otherScript)
                return sure(*found);
            // Rare characters, or the rows of kana or Hangul: another
            // encoding may happen to fit.
            if (const std::optional<bool> bigEndian = cjkUtf16Order(sample))
                return sure(*bigEndian ? 1201 : 1200);
            const QByteArrayView glance = sample.first(std::min(sample.size(), kGlanceBytes));
            const std::optional<int> other = statisticalCodePage(glance);
            // GBK's rare characters may as well be another code page's
            // common ones, even a single-byte page's.
            const bool unusual = shape.fit == GbkShape::Fit::Unusual;
            if (other && *other != 936 && *other != 54936
                && (unusual || isMultiByteCodePage(*other)))
                return sure(*other);
            return sure(*found);
        }
    }
    if (!nul) {
        if (const std::optional<bool> bigEndian = cjkUtf16Order(sample))
            return sure(*bigEndian ? 1201 : 1200);
    }
    if (textLike) {
        // Western letters on a system with a Latin code page are its own.
        if (western && isLatinCodePage(localeCodePage))
            return sure(localeCodePage);
        if (const std::optional<int> found = statisticalCodePage(sample))
            return sure(*found);
        if (!localeMultiByte)
            return sure(localeCodePage);
        if (western && !nul)
            return sure(1252);
    }
    return {&outputCodec, false};
}

} // namespace

DetectedEncoding detectEncoding(QByteArrayView bytes, const Codec &outputCodec, int localeCodePage,
                                std::optional<bool> wellFormedUtf8)
{
    // One piece: the passes look at the bytes where they lie.
    BytesInMemory inMemory(bytes);
    return detectEncoding(inMemory, bytes.size() + 1, outputCodec, localeCodePage, wellFormedUtf8);
}

DetectedEncoding detectEncoding(DetectionBytes &bytes, qsizetype pieceBytes,
                                const Codec &outputCodec, int localeCodePage,
                                std::optional<bool> wellFormedUtf8)
{
    const QByteArray head = bytes.at(0, 3).toByteArray();
    if (head.startsWith("\xEF\xBB\xBF"))
        return sure(65001);
    if (head.startsWith("\xFF\xFE"))
        return sure(1200);
    if (head.startsWith("\xFE\xFF"))
        return sure(1201);

    WholeFileFacts file(bytes, pieceBytes);
    const qint64 nonAscii = file.firstNonAscii();
    // A long ASCII start (a banner, a licence) says nothing: the sample
    // begins shortly before the first byte beyond it, at an even offset
    // for UTF-16's sake. All before that byte is ASCII, so no character of
    // any code page is cut.
    const qint64 start =
        nonAscii > kAsciiBeforeSample ? (nonAscii - kAsciiBeforeSample) & ~qint64(1) : 0;
    const QByteArray sample = bytes.at(start, kDetectionSampleBytes).toByteArray();
    const bool localeMultiByte = isMultiByteCodePage(localeCodePage);
    if (nonAscii < 0) {
        if (!file.containsNul())
            return {readsAsciiAsItself(outputCodec) ? &outputCodec
                                                    : &Codec::forEncoding(Encoding::Ascii),
                    true};
    } else if (!sample.contains('\0')) {
        const Utf8Fit fit = utf8Fit(file, sample, wellFormedUtf8);
        if (fit == Utf8Fit::ButForAFewBytes)
            return sure(65001);
        if (fit == Utf8Fit::WellFormed && !file.containsNul()) {
            // Chinese takes three bytes a character in UTF-8. A short file
            // of only two-byte characters (accented letters, or a few GBK
            // characters that happen to look like them) may be either:
            // accented letters inside words are Western, characters of
            // several scripts, or marks and symbols, are not UTF-8, and a
            // script's letters alone may be either: the output's codec decides, where it
            // names one of the two.
            if (file.hasThreeByteCharacter() || !localeMultiByte || looksWestern(sample, true)
                || !multiByteCodePage(withoutCutUtf8(sample), localeCodePage, GbkShape::Fit::Common,
                                      true))
                return sure(65001);
            if (!isOneScript(sample))
                return widenedGbk(sure(localeCodePage), sample);
            const bool outputIsOne =
                outputCodec.codePage() == 65001 || outputCodec.codePage() == localeCodePage;
            return {outputIsOne ? &outputCodec : &Codec::forCodePage(65001), false};
        }
    }
    return widenedGbk(detectInSample(sample, outputCodec, localeCodePage), sample);
}
