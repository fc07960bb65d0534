#include "merge/text/TextDecoder.h"

#include "merge/text/Codec.h"
#include "merge/text/GbkTable.h"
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

bool isUtf16(const Codec &codec)
{
    return codec.encoding() == Encoding::Unicode || codec.encoding() == Encoding::UnicodeBigEndian;
}

} // namespace

TextDecoder::TextDecoder(const Codec &codec)
    : m_codec(codec)
{
    if (codec.m_kind == Codec::Kind::Icu) {
        m_converter = std::make_unique<IcuConverter>(codec.m_icuName, codec.m_icuSubstitute);
        m_table = GbkTable::forConverter(codec.m_icuName);
    }
}

TextDecoder::~TextDecoder() = default;

void TextDecoder::decode(QByteArrayView bytes, QString &text)
{
    if (m_table) {
        decodeWithTable(bytes, text);
        return;
    }
    if (m_converter) {
        decodeWithIcu(bytes, text, false);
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

void TextDecoder::decodeWithTable(QByteArrayView bytes, QString &text)
{
    const auto *s = reinterpret_cast<const uchar *>(bytes.data());
    const uchar *const end = s + bytes.size();
    while (s < end) {
        // The table reads on from where ICU holds nothing back.
        if (m_converter->pendingBytes() == 0) {
            const qsizetype written = text.size();
            text.resize(written + (end - s));
            auto *const start = reinterpret_cast<char16_t *>(text.data());
            const GbkTable::Decoded at = m_table->decode(s, end, start + written);
            text.resize(at.target - start);
            s = at.source;
            if (s == end)
                break;
        }
        // ICU reads up to just after a byte below 30, which no sequence
        // holds but as itself, so that it is most likely between characters
        // again; a long run of what the table lacks goes a few bytes at a
        // time.
        const uchar *stop = s + 1;
        while (stop < end && stop - s < 64 && stop[-1] >= 0x30)
            ++stop;
        decodeWithIcu(QByteArrayView(s, stop), text, false);
        s = stop;
    }
}

void TextDecoder::decodeWithIcu(QByteArrayView bytes, QString &text, bool flush)
{
    const qsizetype before = m_converter->replacedBytes();
    m_converter->decode(bytes, text, flush);
    m_invalidBytes += m_converter->replacedBytes() - before;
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
    if (m_converter)
        decodeWithIcu(QByteArrayView(), text, true);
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
