/*
 * Wraps one open ICU converter for decoding and encoding a code page. The constructor opens the
 * converter by name, makes bytes that do not decode come out as U+FFFD, and may set the substitute
 * for characters the code page cannot hold; on any failure it closes the converter and throws.
 * decode converts a whole byte view in one call, then resets the converter's to-Unicode state so
 * that no state carries into the next call. encode appends to the caller's array and can be called
 * piece by piece, with flush on the last piece. An allocation failure becomes EOutOfMemory; any
 * other ICU error becomes an Exception naming the converter and the error.
 */
#include "merge/IcuConverter.h"

#include "merge/Exceptions.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>

#include <algorithm>
#include <cstring>

namespace {

// ICU's own substitute for single-byte code pages is U+001A; the text should
// show the usual replacement character instead.
void substituteReplacementCharacter(const void *, UConverterToUnicodeArgs *args, const char *,
                                    int32_t, UConverterCallbackReason reason, UErrorCode *error)
{
    // Reasons past UCNV_IRREGULAR (reset, close, clone) carry no bad bytes, so there is nothing to
    // replace.
    if (reason > UCNV_IRREGULAR)
        return;
    // ICU enters the callback with *error holding the conversion failure; clearing it lets the
    // write go through and conversion go on past the bad bytes.
    static const UChar replacement = 0xFFFD;
    *error = U_ZERO_ERROR;
    ucnv_cbToUWriteUChars(args, &replacement, 1, 0, error);
}

[[noreturn]] void throwConverterFailure(const char *name, UErrorCode error)
{
    if (error == U_MEMORY_ALLOCATION_ERROR)
        throw EOutOfMemory();
    throw Exception(QStringLiteral("No converter for %1: %2")
                        .arg(QLatin1StringView(name), QLatin1StringView(u_errorName(error))));
}

// Only used to name the converter in an error message; "?" stands in when ICU cannot report a
// name.
const char *converterName(const UConverter *converter)
{
    UErrorCode error = U_ZERO_ERROR;
    const char *name = ucnv_getName(converter, &error);
    return U_SUCCESS(error) && name ? name : "?";
}

} // namespace

IcuConverter::IcuConverter(const char *name, const char *substitute)
{
    UErrorCode error = U_ZERO_ERROR;
    m_converter = ucnv_open(name, &error);
    if (U_FAILURE(error))
        throwConverterFailure(name, error);
    // ICU calls do nothing when handed a failed error code, so the single check below covers the
    // callback and the substitute together.
    ucnv_setToUCallBack(m_converter, substituteReplacementCharacter, nullptr, nullptr, nullptr,
                        &error);
    if (substitute)
        ucnv_setSubstChars(m_converter, substitute, int8_t(std::strlen(substitute)), &error);
    if (U_FAILURE(error)) {
        ucnv_close(m_converter);
        throwConverterFailure(name, error);
    }
}

IcuConverter::~IcuConverter()
{
    ucnv_close(m_converter);
}

QString IcuConverter::decode(QByteArrayView bytes)
{
    // The code pages here give at most one UTF-16 code unit per byte; the
    // loop grows the text should a converter ever give more.
    QString text(bytes.size() + 16, Qt::Uninitialized);
    const char *source = bytes.data();
    const char *const sourceEnd = source + bytes.size();
    qsizetype written = 0;
    // On U_BUFFER_OVERFLOW_ERROR, ICU has already advanced source and target past what fit. The
    // target is recomputed from written on each round, because resizing may move the text's
    // storage.
    for (;;) {
        UChar *const targetStart = reinterpret_cast<UChar *>(text.data()) + written;
        UChar *target = targetStart;
        UErrorCode error = U_ZERO_ERROR;
        ucnv_toUnicode(m_converter, &target, reinterpret_cast<UChar *>(text.data()) + text.size(),
                       &source, sourceEnd, nullptr, true, &error);
        written += target - targetStart;
        if (error == U_BUFFER_OVERFLOW_ERROR) {
            // Grows by the bytes still unread, but by at least 16: with 3 bytes left, the text
            // grows by 16.
            text.resize(text.size() + std::max<qsizetype>(sourceEnd - source, 16));
            continue;
        }
        if (U_FAILURE(error))
            throwConverterFailure(converterName(m_converter), error);
        break;
    }
    ucnv_resetToUnicode(m_converter);
    text.resize(written);
    // Shrinks only when more than a quarter is slack. For example, 1000 bytes decoded to 400 units
    // leave at least 616 units unused, which is more than 100, so the text is squeezed.
    if (text.capacity() - text.size() > text.size() / 4)
        text.squeeze();
    return text;
}

void IcuConverter::encode(QStringView text, QByteArray &out, bool flush)
{
    const UChar *source = reinterpret_cast<const UChar *>(text.utf16());
    const UChar *const sourceEnd = source + text.size();
    qsizetype written = out.size();
    // Room for four bytes per unit, plus one unit for what a stateful converter holds back.
    out.resize(written + UCNV_GET_MAX_BYTES_FOR_STRING(text.size() + 1, 4));
    for (;;) {
        char *const targetStart = out.data() + written;
        char *target = targetStart;
        UErrorCode error = U_ZERO_ERROR;
        ucnv_fromUnicode(m_converter, &target, out.data() + out.size(), &source, sourceEnd, nullptr,
                         flush, &error);
        written += target - targetStart;
        if (error == U_BUFFER_OVERFLOW_ERROR) {
            out.resize(out.size() + 4 * (sourceEnd - source) + 16);
            continue;
        }
        if (U_FAILURE(error))
            throwConverterFailure(converterName(m_converter), error);
        break;
    }
    // Drops the unused reserve; bytes already in out before this call stay in front.
    out.resize(written);
}
