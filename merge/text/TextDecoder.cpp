#include "merge/text/TextDecoder.h"

#include "merge/text/Codec.h"
#include "merge/text/IcuConverter.h"
#include "merge/text/Utf.h"

#include <cstdint>

namespace {

// How many bytes a UTF-8 sequence has that begins with byte: 110_____,
// 1110____ and 11110___ lead two, three and four; anything else is one byte
// (an ASCII character, or a byte the decoder refuses).
qsizetype utf8Length(char byte)
{
    const auto b = std::uint8_t(byte);
    return b >= 0xF8 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
}

// Where a UTF-8 sequence that the end of bytes cuts begins: at a lead byte
// among the last three whose sequence is longer than what follows it; the
// size of bytes when none is cut. (A sequence is at most four bytes, so a
// lead further back is complete or wrong either way.)
qsizetype utf8CutAt(QByteArrayView bytes)
{
    for (qsizetype j = bytes.size() - 1; j >= 0 && j >= bytes.size() - 3; --j) {
        if ((std::uint8_t(bytes[j]) & 0xC0) == 0x80)
            continue; // 10______ continues a sequence
        return bytes.size() - j < utf8Length(bytes[j]) ? j : bytes.size();
    }
    return bytes.size();
}

bool isUtf16(const Codec &codec)
{
    return codec.encoding() == Encoding::Unicode || codec.encoding() == Encoding::UnicodeBigEndian;
}

} // namespace

TextDecoder::TextDecoder(const Codec &codec)
    : m_codec(codec)
{
    if (codec.m_kind == Codec::Kind::Icu)
        m_converter = std::make_unique<IcuConverter>(codec.m_icuName, codec.m_icuSubstitute);
}

TextDecoder::~TextDecoder() = default;

void TextDecoder::decode(QByteArrayView bytes, QString &text)
{
    if (m_converter) {
        const qsizetype before = m_converter->replacedBytes();
        m_converter->decode(bytes, text, false);
        m_invalidBytes += m_converter->replacedBytes() - before;
        return;
    }
    const bool utf16 = isUtf16(m_codec);
    // The rest of what the last piece cut is decoded first, on its own.
    if (!m_pending.isEmpty()) {
        const qsizetype need = (utf16 ? 2 : utf8Length(m_pending[0])) - m_pending.size();
        const qsizetype taken = std::min(need, bytes.size());
        m_pending += bytes.first(taken);
        bytes = bytes.sliced(taken);
        if (taken < need)
            return;
        decodeWhole(m_pending, text);
        m_pending.clear();
    }
    m_pending = decodeWhole(bytes, text).toByteArray();
}

QByteArrayView TextDecoder::decodeWhole(QByteArrayView bytes, QString &text)
{
    if (isUtf16(m_codec)) {
        const qsizetype even = bytes.size() / 2 * 2;
        text += decodeUtf16(bytes.first(even), m_codec.encoding() == Encoding::UnicodeBigEndian);
        return bytes.sliced(even);
    }
    const qsizetype cut = utf8CutAt(bytes);
    qsizetype invalid = 0;
    text += decodeUtf8(bytes.first(cut), &invalid);
    m_invalidBytes += invalid;
    return bytes.sliced(cut);
}

qsizetype TextDecoder::finish(QString &text)
{
    if (m_converter) {
        const qsizetype before = m_converter->replacedBytes();
        m_converter->decode(QByteArrayView(), text, true);
        m_invalidBytes += m_converter->replacedBytes() - before;
    }
    // A UTF-8 sequence the end of the text cuts is not well-formed; an odd
    // UTF-16 byte is dropped.
    if (!isUtf16(m_codec) && !m_pending.isEmpty()) {
        qsizetype invalid = 0;
        text += decodeUtf8(m_pending, &invalid);
        m_invalidBytes += invalid;
    }
    const qsizetype invalid = m_invalidBytes;
    m_pending.clear();
    m_invalidBytes = 0;
    return invalid;
}
