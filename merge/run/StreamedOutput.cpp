#include "merge/run/StreamedOutput.h"

#include "merge/base/Exceptions.h"
#include "merge/text/CodePageIdentity.h"
#include "merge/text/Codec.h"
#include "merge/text/CrLfLines.h"
#include "merge/text/CrLfWriting.h"
#include "merge/text/LineList.h"
#include "merge/text/Utf8Validation.h"

#include <algorithm>
#include <new>

namespace {

// A big file goes to the writer in pieces of this size at most, a stop asked
// for between them.
constexpr qsizetype kStopCheckBytes = qsizetype(4) << 20;
// A file whose breaks need fixing is fixed in one pass into memory of its own
// up to this size; a bigger one piece by piece as it is written, so that
// memory never holds a big file twice.
constexpr qsizetype kMostFixedAtOnce = qsizetype(64) << 20;

} // namespace

StreamedOutput::StreamedOutput(const OutputTarget &target, const Codec &codec, std::stop_token stop)
    : m_codec(codec)
    , m_identity(CodePageIdentity::forCodec(codec))
    , m_stop(std::move(stop))
    , m_path(target.path)
    , m_file(target)
    , m_encoder(codec)
{
    m_file.write(codec.bom());
}

StreamedOutput::~StreamedOutput() = default;

void StreamedOutput::appendLine(QStringView line)
{
    m_encoded.resize(0);
    namingFileInEncodingErrors(m_path, [&]() {
        m_encoder.encode(line, m_encoded);
        m_encoder.encode(u"\r\n", m_encoded);
    });
    m_file.write(m_encoded);
}

QByteArrayView StreamedOutput::body(QByteArrayView bytes, const Codec &input)
{
    bytes = input.withoutMark(bytes);
    // A UTF-16 decoder drops an odd last byte.
    if (layout(input) != UnitLayout::Byte)
        bytes.truncate(bytes.size() / 2 * 2);
    return bytes;
}

UnitLayout StreamedOutput::layout(const Codec &codec)
{
    switch (codec.encoding()) {
    case Encoding::Unicode:
        return UnitLayout::Utf16Le;
    case Encoding::UnicodeBigEndian:
        return UnitLayout::Utf16Be;
    default:
        return UnitLayout::Byte;
    }
}

FileShape StreamedOutput::shapeOf(QByteArrayView file) const
{
    return shapeOf(file, m_codec);
}

FileShape StreamedOutput::shapeOf(QByteArrayView file, const Codec &input) const
{
    // Text read in one encoding and written in another is never its bytes.
    if (&input != &m_codec)
        return FileShape::Convert;
    const QByteArrayView bytes = body(file, input);
    bool unchanged = false;
    switch (m_codec.encoding()) {
    case Encoding::Utf8:
        unchanged = isWellFormedUtf8(bytes);
        break;
    case Encoding::Unicode:
    case Encoding::UnicodeBigEndian:
        unchanged = true;
        break;
    case Encoding::Ansi:
    case Encoding::Ascii:
    case Encoding::Utf7:
        unchanged = m_identity && m_identity->roundTrips(bytes);
        break;
    }
    if (!unchanged)
        return FileShape::Convert;
    return isCrLfClean(bytes, layout(input)) ? FileShape::AsIs : FileShape::FixBreaks;
}

bool StreamedOutput::appendFile(const QByteArray &file)
{
    return appendFile(file, m_codec);
}

bool StreamedOutput::appendFile(const QByteArray &file, const Codec &input)
{
    return appendFile(file, shapeOf(file, input), input);
}

bool StreamedOutput::appendFile(const QByteArray &file, FileShape shape)
{
    return appendFile(file, shape, m_codec);
}

FilePlan StreamedOutput::plan(QByteArrayView file, QByteArray &written) const
{
    const QByteArrayView bytes = body(file, m_codec);
    bool checkUtf8 = false;
    switch (m_codec.encoding()) {
    case Encoding::Utf8:
        checkUtf8 = true;
        break;
    case Encoding::Unicode:
    case Encoding::UnicodeBigEndian:
        return {shapeOf(file), bytes};
    case Encoding::Ansi:
    case Encoding::Ascii:
    case Encoding::Utf7:
        if (!m_identity || !m_identity->roundTrips(bytes))
            return {FileShape::Convert};
        break;
    }
    // Most files are all one way or the other: a clean one is only checked,
    // more cheaply than the writer checks as it goes.
    if (isCrLfClean(bytes, UnitLayout::Byte)) {
        if (checkUtf8 && !isWellFormedUtf8(bytes))
            return {FileShape::Convert};
        return {FileShape::AsIs, bytes};
    }
    const auto pieceByPiece = [&]() -> FilePlan {
        if (checkUtf8 && !isWellFormedUtf8(bytes))
            return {FileShape::Convert};
        return {FileShape::FixBreaks};
    };
    if (bytes.size() > kMostFixedAtOnce)
        return pieceByPiece();
    try {
        // Emptied first, so that growing it copies nothing.
        if (!written.isDetached())
            written = QByteArray();
        written.resize(0);
        written.resize(crLfRoom(bytes.size()));
    } catch (const std::bad_alloc &) {
        // No room for the fixed bytes.
        written = QByteArray();
        return pieceByPiece();
    }
    const CrLfWritten lines = writeCrLfLines(bytes, checkUtf8, written.data());
    if (!lines.wellFormed)
        return {FileShape::Convert};
    if (lines.clean)
        return {FileShape::AsIs, bytes};
    written.resize(lines.size);
    return {FileShape::Written};
}

bool StreamedOutput::appendFile(const FileReadAhead::File &file)
{
    if (file.shape == FileShape::Written)
        return writePieces(file.bytes, file.bytes);
    if (!file.source)
        return appendFile(file.bytes, file.shape);
    for (qint64 done = 0; done < file.copyLength;) {
        const qint64 part = std::min<qint64>(file.copyLength - done, kStopCheckBytes);
        m_file.copyFrom(file.source, file.copyStart + done, part);
        done += part;
        if (m_stop.stop_requested())
            return false;
    }
    return true;
}

bool StreamedOutput::writePieces(const QByteArray &owner, QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        const QByteArrayView part = bytes.first(std::min(bytes.size(), kStopCheckBytes));
        bytes = bytes.sliced(part.size());
        // Copying a short piece costs less than keeping the file for it.
        if (part.size() >= 65536)
            m_file.write(owner, part);
        else
            m_file.write(part);
        if (m_stop.stop_requested())
            return false;
    }
    return true;
}

bool StreamedOutput::appendFile(const QByteArray &file, FileShape shape, const Codec &input)
{
    const QByteArrayView bytes = body(file, input);
    bool stopped = false;
    const auto write = [this, &file, &stopped](QByteArrayView piece) {
        if (!stopped)
            stopped = !writePieces(file, piece);
    };
    switch (shape) {
    case FileShape::AsIs:
        write(bytes);
        return !stopped;
    case FileShape::FixBreaks:
        forEachCrLfPiece(bytes, layout(input), write);
        return !stopped;
    case FileShape::Written:
        write(file);
        return !stopped;
    case FileShape::Convert:
        break;
    }
    // Strict UTF-8 gives a file that is not well-formed throughout no lines.
    LineList lines;
    splitIntoLines(input.decode(bytes), lines);
    for (const QStringView line : lines) {
        if (m_stop.stop_requested())
            return false;
        appendLine(line);
    }
    return true;
}

void StreamedOutput::commit()
{
    m_encoded.resize(0);
    namingFileInEncodingErrors(m_path, [&]() { m_encoder.finish(m_encoded); });
    m_file.write(m_encoded);
    m_file.commit();
}
