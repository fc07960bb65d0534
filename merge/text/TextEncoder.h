#pragma once

#include <QByteArray>
#include <QStringView>

#include <memory>

class Codec;
class IcuConverter;

// Encodes a long text piece by piece with one codec, giving the same bytes
// as encoding it in one piece: a surrogate pair may be split between pieces,
// and UTF-7 keeps its open base64 run. No mark is written.
class TextEncoder {
public:
    explicit TextEncoder(const Codec &codec);
    ~TextEncoder();
    TextEncoder(const TextEncoder &) = delete;
    TextEncoder &operator=(const TextEncoder &) = delete;

    void encode(QStringView text, QByteArray &out);
    // Appends what the last piece left open; the encoder is then fresh.
    void finish(QByteArray &out);

private:
    const Codec &m_codec;
    std::unique_ptr<IcuConverter> m_converter;
    char16_t m_pendingHigh = 0;
};
