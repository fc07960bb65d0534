#include "merge/text/IcuConverter.h"

#include "merge/base/Exceptions.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>

#include <algorithm>
#include <cstring>

namespace {

// The ASCII characters ICU's UTF-7 refuses outside a base64 run.
bool isOutsideUtf7DirectText(unsigned char byte)
{
    return byte == '\\' || byte == '~' || byte == 0x7F
           || (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r');
}

// ICU's own substitute for single-byte code pages is U+001A; the text should
// show the usual replacement character instead. ICU's UTF-7 refuses the
// ASCII characters that RFC 2152 keeps out of direct text ("\", "~", most
// controls), where lenient readers, Windows' among them, take them as
// themselves: paths and home folders are full of them. Such a character
// comes alone, or after the last base64 letters of a run it ends when their
// bits were only padding (bad bits come on their own, before it); either way
// it stands for itself. Every byte replaced is counted, so that a file with
// bytes that are not text in its code page is named as one in UTF-8 is.
void substituteReplacementCharacter(const void *context, UConverterToUnicodeArgs *args,
                                    const char *codeUnits, int32_t length,
                                    UConverterCallbackReason reason, UErrorCode *error)
{
    if (reason > UCNV_IRREGULAR)
        return;
    *error = U_ZERO_ERROR;
    auto *const state = static_cast<IcuConverter::Substitutions *>(const_cast<void *>(context));
    const auto last = static_cast<unsigned char>(length > 0 ? codeUnits[length - 1] : 0);
    if (state->passAsciiThrough && reason == UCNV_ILLEGAL && length > 0
        && isOutsideUtf7DirectText(last)) {
        const UChar itself = last;
        ucnv_cbToUWriteUChars(args, &itself, 1, 0, error);
        return;
    }
    state->replacedBytes += std::max<int32_t>(length, 1);
    static const UChar replacement = 0xFFFD;
    ucnv_cbToUWriteUChars(args, &replacement, 1, 0, error);
}

UChar *unitsOf(QString &text)
{
    return reinterpret_cast<UChar *>(text.data());
}

} // namespace

IcuConverter::IcuConverter(const char *name, const char *substitute)
    : m_name(name)
{
    UErrorCode error = U_ZERO_ERROR;
    m_converter = ucnv_open(name, &error);
    if (U_FAILURE(error))
        fail(error);
    m_substitutions.passAsciiThrough = std::strcmp(name, "UTF-7") == 0;
    ucnv_setToUCallBack(m_converter, substituteReplacementCharacter, &m_substitutions, nullptr,
                        nullptr, &error);
    if (substitute)
        ucnv_setSubstChars(m_converter, substitute, int8_t(std::strlen(substitute)), &error);
    if (U_FAILURE(error)) {
        ucnv_close(m_converter);
        fail(error);
    }
}

IcuConverter::~IcuConverter()
{
    ucnv_close(m_converter);
}

void IcuConverter::fail(int error) const
{
    if (error == U_MEMORY_ALLOCATION_ERROR)
        throw EOutOfMemory();
    throw EEncodingError(QLatin1StringView(m_name),
                         QLatin1StringView(u_errorName(static_cast<UErrorCode>(error))));
}

QString IcuConverter::decode(QByteArrayView bytes, qsizetype piece)
{
    QString text;
    decode(bytes, text, true, piece);
    if (text.capacity() - text.size() > text.size() / 4)
        text.squeeze();
    return text;
}

void IcuConverter::decode(QByteArrayView bytes, QString &text, bool flush, qsizetype piece)
{
    // The code pages here give at most one UTF-16 code unit per byte; the
    // loop grows the text should a converter ever give more. Without a flush
    // between pieces the converter carries a sequence cut at a piece's edge,
    // and UTF-7 its base64 run, into the next.
    qsizetype written = text.size();
    text.resize(written + bytes.size() + 16);
    const char *source = bytes.data();
    const char *const sourceEnd = source + bytes.size();
    for (;;) {
        if (written == text.size())
            text.resize(text.size() + std::max<qsizetype>(sourceEnd - source, 16));
        const char *const pieceEnd = sourceEnd - source > piece ? source + piece : sourceEnd;
        const bool last = pieceEnd == sourceEnd;
        UChar *const targetStart = unitsOf(text) + written;
        UChar *target = targetStart;
        const qsizetype room = std::min(text.size() - written, piece);
        UErrorCode error = U_ZERO_ERROR;
        ucnv_toUnicode(m_converter, &target, targetStart + room, &source, pieceEnd, nullptr,
                       flush && last, &error);
        written += target - targetStart;
        if (error == U_BUFFER_OVERFLOW_ERROR)
            continue;
        if (U_FAILURE(error))
            fail(error);
        if (last)
            break;
    }
    if (flush)
        ucnv_resetToUnicode(m_converter);
    text.resize(written);
}

qsizetype IcuConverter::pendingBytes() const
{
    UErrorCode error = U_ZERO_ERROR;
    const int32_t pending = ucnv_toUCountPending(m_converter, &error);
    if (U_FAILURE(error))
        fail(error);
    return pending;
}

void IcuConverter::encode(QStringView text, QByteArray &out, bool flush, qsizetype piece)
{
    const UChar *source = reinterpret_cast<const UChar *>(text.utf16());
    const UChar *const sourceEnd = source + text.size();
    const qsizetype maxCharSize = ucnv_getMaxCharSize(m_converter);
    qsizetype written = out.size();
    for (;;) {
        const UChar *const pieceEnd = sourceEnd - source > piece ? source + piece : sourceEnd;
        const bool last = pieceEnd == sourceEnd;
        // Room for the piece and what a stateful converter holds back.
        const qsizetype wanted = (pieceEnd - source + 10) * maxCharSize;
        if (out.size() - written < wanted)
            out.resize(written + wanted);
        char *const targetStart = out.data() + written;
        char *target = targetStart;
        const qsizetype room = std::min(out.size() - written, piece);
        UErrorCode error = U_ZERO_ERROR;
        ucnv_fromUnicode(m_converter, &target, targetStart + room, &source, pieceEnd, nullptr,
                         flush && last, &error);
        written += target - targetStart;
        if (error == U_BUFFER_OVERFLOW_ERROR)
            continue;
        if (U_FAILURE(error))
            fail(error);
        if (last)
            break;
    }
    out.resize(written);
}
