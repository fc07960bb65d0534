#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

struct UConverter;

// ICU converts at most 2^31 - 1 bytes and 2^30 - 1 UTF-16 units in one call:
// longer texts go through in pieces of this many bytes or units.
inline constexpr qsizetype kIcuPiece = qsizetype(1) << 28;

// An open ICU converter for the code-page codecs. Bytes that do not decode
// become U+FFFD, and are counted; characters the code page cannot hold become the given
// substitute, or ICU's own for the converter when there is none. UTF-7 reads
// leniently: an ASCII character outside a base64 run is itself, "\" and "~"
// included. A failure of ICU other than memory throws EEncodingError.
class IcuConverter {
public:
    IcuConverter(const char *name, const char *substitute);
    ~IcuConverter();
    IcuConverter(const IcuConverter &) = delete;
    IcuConverter &operator=(const IcuConverter &) = delete;

    // The whole of bytes, handed to ICU at most piece bytes at a time; the
    // text is the same whatever the piece size.
    QString decode(QByteArrayView bytes, qsizetype piece = kIcuPiece);
    // Appends the text of bytes, one piece of a longer text, to text; a
    // sequence the piece cuts, and UTF-7's open base64 run, wait for the
    // next. flush after the last piece: what is left open then becomes
    // U+FFFD, and the converter is fresh again.
    void decode(QByteArrayView bytes, QString &text, bool flush, qsizetype piece = kIcuPiece);
    // Appends the bytes of one text, handed to ICU at most piece units at a
    // time; flush after the last text so that a stateful encoding (UTF-7)
    // closes what it has open.
    void encode(QStringView text, QByteArray &out, bool flush, qsizetype piece = kIcuPiece);

    // The bytes of a sequence that the last piece decoded cut, held for
    // the next: none once the converter is between characters.
    qsizetype pendingBytes() const;

    // The bytes decoding has replaced by U+FFFD so far: sequences the code
    // page does not have, or has no character for.
    qsizetype replacedBytes() const { return m_substitutions.replacedBytes; }

    // What the decoding callback keeps.
    struct Substitutions {
        bool passAsciiThrough = false; // UTF-7's lenient direct text
        qsizetype replacedBytes = 0;
    };

private:
    [[noreturn]] void fail(int error) const;

    const char *m_name;
    UConverter *m_converter = nullptr;
    Substitutions m_substitutions;
};
