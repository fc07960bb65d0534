/*
 * Writes the merged output to its file as the run goes. The constructor writes the codec's byte
 * order mark, appendLine encodes one line followed by CRLF, and appendFile adds a whole file's
 * content. commit writes what the encoder still holds and then commits the file, so it must come
 * after the last append.
 */
#include "merge/StreamedOutput.h"

#include "merge/CodePageIdentity.h"
#include "merge/Codec.h"
#include "merge/CrLfLines.h"
#include "merge/LineList.h"
#include "merge/Utf8Validation.h"

StreamedOutput::StreamedOutput(const QString &path, const Codec &codec)
    : m_codec(codec)
    , m_identity(CodePageIdentity::forCodec(codec))
    , m_file(path)
    , m_encoder(codec)
{
    m_file.write(codec.bom());
}

StreamedOutput::~StreamedOutput() = default;

void StreamedOutput::appendLine(QStringView line)
{
    // A scratch buffer reused for every line; emptying it keeps the bytes of the previous line
    // out.
    m_encoded.resize(0);
    m_encoder.encode(line, m_encoded);
    m_encoder.encode(u"\r\n", m_encoded);
    m_file.write(m_encoded);
}

void StreamedOutput::appendFile(const QByteArray &file)
{
    QByteArrayView bytes(file);
    const QByteArrayView mark = m_codec.bom();
    // Drops a leading mark from the file, so the only mark in the output is the one the
    // constructor wrote.
    if (!mark.isEmpty() && bytes.startsWith(mark))
        bytes = bytes.sliced(mark.size());
    // Copying a short piece costs less than keeping the file for it.
    const auto write = [this, &file](QByteArrayView piece) {
        if (piece.size() >= 65536)
            m_file.write(file, piece);
        else
            m_file.write(piece);
    };
    switch (m_codec.encoding()) {
    case Encoding::Utf8:
        // Strict: a file that is not well-formed throughout gives no lines.
        if (isWellFormedUtf8(bytes))
            forEachCrLfPiece(bytes, UnitLayout::Byte, write);
        return;
    case Encoding::Unicode:
        forEachCrLfPiece(bytes, UnitLayout::Utf16Le, write);
        return;
    case Encoding::UnicodeBigEndian:
        forEachCrLfPiece(bytes, UnitLayout::Utf16Be, write);
        return;
    case Encoding::Ansi:
    case Encoding::Ascii:
    case Encoding::Utf7:
        break;
    }
    // For the single-byte codecs, content that round-trips through the code page is copied as it
    // stands, split at CRLF. Anything else is decoded, split into lines and encoded again line by
    // line.
    if (m_identity && m_identity->roundTrips(bytes)) {
        forEachCrLfPiece(bytes, UnitLayout::Byte, write);
        return;
    }
    LineList lines;
    splitIntoLines(m_codec.decode(bytes), lines);
    for (const QStringView line : lines)
        appendLine(line);
}

void StreamedOutput::commit()
{
    // The encoder's finish closes any open state, such as UTF-7's, before the file is committed.
    m_encoded.resize(0);
    m_encoder.finish(m_encoded);
    m_file.write(m_encoded);
    m_file.commit();
}
