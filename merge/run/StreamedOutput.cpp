#include "merge/run/StreamedOutput.h"

#include "merge/base/Exceptions.h"
#include "merge/disk/FileReading.h"
#include "merge/text/CodePageIdentity.h"
#include "merge/text/Codec.h"
#include "merge/text/CrLfLines.h"
#include "merge/text/CrLfWriting.h"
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
// Text converted into UTF-8 is encoded and written in runs of whole lines
// of about this many UTF-16 units, so that a run's bytes are still in the
// cache when their breaks are made CR LF, and the buffers stay small; they
// serve the next run too when at most kMostKeptBytes long.
constexpr qsizetype kUtf8RunUnits = qsizetype(64) << 10;
constexpr qsizetype kMostKeptBytes = qsizetype(4) << 20;
// Converted lines go to the writer in batches of about this size.
constexpr qsizetype kWriteBatchBytes = qsizetype(256) << 10;

// Where a run of whole lines of text from at ends: just after the last LF
// among its next kUtf8RunUnits units, else just after the first LF past
// them, else at the end of text. A run never ends between a CR and its LF,
// nor inside a surrogate pair.
qsizetype runEnd(QStringView text, qsizetype at)
{
    if (text.size() - at <= kUtf8RunUnits)
        return text.size();
    qsizetype feed = text.lastIndexOf(u'\n', at + kUtf8RunUnits - 1);
    if (feed < at)
        feed = text.indexOf(u'\n', at + kUtf8RunUnits);
    return feed < 0 ? text.size() : feed + 1;
}

} // namespace

StreamedOutput::StreamedOutput(const OutputTarget &target, const Codec &codec,
                               const PhaseWatch *watch, qsizetype pieceBytes)
    : m_codec(codec)
    , m_identity(CodePageIdentity::forCodec(codec))
    , m_watch(watch)
    , m_path(target.path)
    , m_file(target)
    , m_encoder(codec)
    , m_pieceBytes(std::max<qsizetype>(pieceBytes, 64))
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

bool StreamedOutput::readsAlike(const Codec &input) const
{
    return &input == &m_codec || (input.codePage() == 54936 && m_codec.codePage() == 936);
}

FileShape StreamedOutput::shapeOf(QByteArrayView file, const Codec &input) const
{
    // Text read in one encoding and written in another is never its bytes.
    if (!readsAlike(input))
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
        return {shapeOf(file, m_codec), bytes};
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

FileReadAhead::File StreamedOutput::fileOf(const QString &path, const QByteArray &bytes) const
{
    FileReadAhead::File file;
    file.path = path;
    file.bytes = bytes;
    file.size = bytes.size();
    file.shape = shapeOf(bytes, m_codec);
    return file;
}

bool StreamedOutput::append(const FileReadAhead::File &file, const Codec &input,
                            qsizetype *invalidBytes, PhaseWatch *taken)
{
    if (invalidBytes)
        *invalidBytes = 0;
    // A failure of a codec's decoding names the file.
    return namingFileInEncodingErrors(file.path, [&]() {
        if (file.inPieces)
            return appendInPieces(file.path, input, invalidBytes, taken);
        // The plan was made for the output's codec: a file it can copy is
        // the output's bytes.
        if (&input == &m_codec || (readsAlike(input) && file.shape != FileShape::Convert))
            return appendPlanned(file, invalidBytes);
        // Planned for the output's codec, the file may have come as its
        // fixed bytes or as a part to copy: it is read as it is.
        if (file.shape == FileShape::Written || file.source)
            return appendConverted(readFileBytes(file.path), input, invalidBytes);
        return appendConverted(file.bytes, input, invalidBytes);
    });
}

bool StreamedOutput::appendPlanned(const FileReadAhead::File &file, qsizetype *invalidBytes)
{
    for (qint64 done = 0; file.source && done < file.copyLength;) {
        const qint64 part = std::min<qint64>(file.copyLength - done, kStopCheckBytes);
        m_file.copyFrom(file.source, file.copyStart + done, part);
        done += part;
        if (stopRequested())
            return false;
    }
    if (file.source)
        return true;
    const QByteArrayView bytes = body(file.bytes, m_codec);
    switch (file.shape) {
    case FileShape::AsIs:
        return writePieces(&file.bytes, bytes);
    case FileShape::FixBreaks: {
        bool stopped = false;
        forEachCrLfPiece(bytes, layout(m_codec), [&](QByteArrayView piece) {
            if (!stopped)
                stopped = !writePieces(&file.bytes, piece);
        });
        return !stopped;
    }
    case FileShape::Written:
        return writePieces(&file.bytes, file.bytes);
    case FileShape::Convert:
        break;
    }
    // Only a file that is not well-formed in the output's codec gets here,
    // so a well-formed one is never counted.
    return appendConverted(file.bytes, m_codec, invalidBytes);
}

bool StreamedOutput::writePieces(const QByteArray *owner, QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        const QByteArrayView part = bytes.first(std::min(bytes.size(), kStopCheckBytes));
        bytes = bytes.sliced(part.size());
        // Copying a short piece costs less than keeping the file for it.
        if (owner && part.size() >= 65536)
            m_file.write(*owner, part);
        else
            m_file.write(part);
        if (stopRequested())
            return false;
    }
    return true;
}

bool StreamedOutput::appendUtf8Lines(QStringView text)
{
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype end = runEnd(text, at);
        const QStringView run = text.sliced(at, end - at);
        at = end;
        m_encoded.resize(0);
        namingFileInEncodingErrors(m_path, [&]() {
            m_encoder.encode(run, m_encoded);
            if (at == text.size() && text.back() != u'\n' && text.back() != u'\r')
                m_encoder.encode(u"\r\n", m_encoded);
        });
        // The breaks made CR LF in one pass and the lines copied at once:
        // writing each line and its break apart cost more than encoding
        // them.
        m_crLfLines.resize(0);
        m_crLfLines.resize(crLfRoom(m_encoded.size()));
        const CrLfWritten lines = writeCrLfLines(m_encoded, false, m_crLfLines.data());
        // Copied, so that the buffers serve the next run at once.
        if (!writePieces(nullptr, lines.clean ? QByteArrayView(m_encoded)
                                              : QByteArrayView(m_crLfLines).first(lines.size)))
            return false;
    }
    // A line longer than a run made them as long: they are not kept for the
    // lines after it.
    if (m_crLfLines.capacity() > kMostKeptBytes) {
        m_encoded = QByteArray();
        m_crLfLines = QByteArray();
    }
    return true;
}

bool StreamedOutput::appendConverted(const QByteArray &file, const Codec &input,
                                     qsizetype *invalidBytes)
{
    // UTF-8 that is not well-formed has U+FFFD where it is not text.
    return appendLines(input.decode(body(file, input), invalidBytes));
}

bool StreamedOutput::appendLines(QStringView text)
{
    if (m_codec.encoding() == Encoding::Utf8 || layout(m_codec) != UnitLayout::Byte) {
        // Encoded, then its breaks made CR LF, as for a file in the
        // output's codec: its encoding gives bytes that decode back to the
        // same text. A last line without a break gets one here, so that a
        // high surrogate held at its end comes before it.
        const qsizetype nul = text.indexOf(QChar(0));
        if (nul >= 0)
            text.truncate(nul);
        if (text.isEmpty())
            return true;
        if (layout(m_codec) == UnitLayout::Byte)
            return appendUtf8Lines(text);
        m_encoded = QByteArray();
        namingFileInEncodingErrors(m_path, [&]() {
            m_encoder.encode(text, m_encoded);
            if (text.back() != u'\n' && text.back() != u'\r')
                m_encoder.encode(u"\r\n", m_encoded);
        });
        bool stopped = false;
        forEachCrLfPiece(m_encoded, layout(m_codec), [&](QByteArrayView piece) {
            if (!stopped)
                stopped = !writePieces(&m_encoded, piece);
        });
        m_encoded = QByteArray();
        return !stopped;
    }
    // The lines of splitIntoLines, each encoded where it lies, and written a
    // batch at a time: a write per short line costs more than the line.
    const BreakFinder findBreak = breakFinder();
    const char16_t *const chars = text.utf16();
    m_encoded.resize(0);
    for (qsizetype at = 0; at < text.size();) {
        if (stopRequested())
            return false;
        const qsizetype end = findBreak(chars, at, text.size());
        const bool nul = end < text.size() && chars[end] == u'\0';
        // After a NUL nothing counts, so it ends a last line only when one began.
        if (!nul || end > at) {
            namingFileInEncodingErrors(m_path, [&]() {
                m_encoder.encode(text.sliced(at, end - at), m_encoded);
                m_encoder.encode(u"\r\n", m_encoded);
            });
        }
        if (nul || end == text.size())
            break;
        at =
            end + (chars[end] == u'\r' && end + 1 < text.size() && chars[end + 1] == u'\n' ? 2 : 1);
        if (m_encoded.size() >= kWriteBatchBytes) {
            m_file.write(m_encoded);
            m_encoded.resize(0);
        }
    }
    m_file.write(m_encoded);
    return true;
}

void StreamedOutput::commit()
{
    m_encoded.resize(0);
    namingFileInEncodingErrors(m_path, [&]() { m_encoder.finish(m_encoded); });
    m_file.write(m_encoded);
    m_file.commit();
}
