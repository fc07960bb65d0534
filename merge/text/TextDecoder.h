#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

class Codec;
class GbkTable;
class IcuConverter;

// Decodes a long text handed over in pieces of any size with one codec,
// giving the text that decoding it in one piece gives (Codec::decode): a
// sequence cut at a piece's edge waits for the next piece, UTF-7 keeps its
// open base64 run, UTF-16 an odd byte. So a file in any encoding can be read
// a piece at a time. The caller skips the mark. Bytes that are not text in
// the codec become U+FFFD (in UTF-8 one for each maximal ill-formed
// subpart), as decoding it whole gives, and are counted.
class TextDecoder {
public:
    explicit TextDecoder(const Codec &codec);
    ~TextDecoder();
    TextDecoder(const TextDecoder &) = delete;
    TextDecoder &operator=(const TextDecoder &) = delete;

    // Appends to text what the bytes complete. Throws EEncodingError where
    // ICU fails in itself, as Codec::decode does.
    void decode(QByteArrayView bytes, QString &text);
    // After the last piece: appends what was left open (U+FFFD for a cut
    // sequence; an odd UTF-16 byte is dropped) and returns how many bytes of
    // the whole text were not text in the codec: none when it was
    // well-formed. The decoder is then fresh.
    qsizetype finish(QString &text);
    // False once bytes were seen that are not text in the codec.
    bool wellFormed() const { return m_invalidBytes == 0; }
    // The bytes replaced by U+FFFD so far.
    qsizetype invalidBytes() const { return m_invalidBytes; }

private:
    // Decodes what bytes hold whole; returns the cut rest.
    QByteArrayView decodeWhole(QByteArrayView bytes, QString &text);
    // GBK's and GB18030's bytes: the table's characters by the table, the
    // rest by ICU.
    void decodeWithTable(QByteArrayView bytes, QString &text);
    // ICU's decoding of bytes, its replaced bytes counted.
    void decodeWithIcu(QByteArrayView bytes, QString &text, bool flush);

    const Codec &m_codec;
    std::unique_ptr<IcuConverter> m_converter;
    const GbkTable *m_table = nullptr; // for GBK and GB18030
    // Bytes of a UTF-8 sequence or a UTF-16 unit that the last piece cut.
    QByteArray m_pending;
    qsizetype m_invalidBytes = 0; // since the last finish
};
