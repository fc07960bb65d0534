/*
 * Encodes text piece by piece, by the codec's kind. UTF-16 keeps no state between pieces, UTF-8
 * holds a trailing high surrogate in m_pendingHigh, and ICU codecs keep theirs in a converter made
 * only for them. finish must follow the last encode.
 */
#include "merge/text/TextEncoder.h"

#include "merge/text/Codec.h"
#include "merge/text/IcuConverter.h"
#include "merge/text/Utf.h"

TextEncoder::TextEncoder(const Codec &codec)
    : m_codec(codec)
{
    if (codec.m_kind == Codec::Kind::Icu)
        m_converter = std::make_unique<IcuConverter>(codec.m_icuName, codec.m_icuSubstitute);
}

TextEncoder::~TextEncoder() = default;

void TextEncoder::encode(QStringView text, QByteArray &out)
{
    switch (m_codec.m_kind) {
    case Codec::Kind::Utf16Le:
        appendUtf16(text, out, false);
        break;
    case Codec::Kind::Utf16Be:
        appendUtf16(text, out, true);
        break;
    case Codec::Kind::Utf8:
        appendUtf8(text, out, m_pendingHigh);
        break;
    case Codec::Kind::Icu:
        m_converter->encode(text, out, false);
        break;
    }
}

void TextEncoder::finish(QByteArray &out)
{
    // UTF-16 holds nothing open, so finish appends nothing for it.
    if (m_codec.m_kind == Codec::Kind::Utf8)
        finishUtf8(out, m_pendingHigh);
    else if (m_converter)
        m_converter->encode(QStringView(), out, true);
}
