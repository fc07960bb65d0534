/*
 * Holds one file's turn and reads from it only on demand: its bytes whole, or its text in pieces,
 * in a codec chosen once and cached in m_used. Every byte read advances the shared PhaseWatch
 * once. m_counted is set by bytes(), takenIn() and textInPieces(), so a later whole read of a file
 * the read-ahead already counted adds nothing more. text() fetches the bytes before the codec, so
 * detection looks at the bytes held rather than reading the file again; the bytes are then
 * dropped.
 */
#include "merge/run/FileTurn.h"

#include "merge/dedup/TextPieces.h"
#include "merge/disk/FileEncodingDetection.h"
#include "merge/disk/InputFile.h"
#include "merge/run/NameLine.h"
#include "merge/text/Codec.h"

namespace {

// Put after each file's lines when asked for: five spaces, so not an empty line.
constexpr QStringView kBlankLine = u"     ";

} // namespace

FileTurn::FileTurn(QString path, const FileStamp &stamp, const FileAnswers &answers,
                   PhaseWatch &watch)
    : m_path(std::move(path))
    , m_stamp(stamp)
    , m_answers(answers)
    , m_watch(watch)
{
}

std::optional<QString> FileTurn::nameLine() const
{
    if (!m_answers.fileName)
        return std::nullopt;
    return NameLine(m_path);
}

std::optional<QStringView> FileTurn::blankLine() const
{
    if (!m_answers.blankLine)
        return std::nullopt;
    return kBlankLine;
}

const QByteArray &FileTurn::bytes()
{
    if (!m_haveBytes) {
        // A null watch once the file is counted keeps bytes taken in by another reader from being
        // counted twice.
        readFileBytes(m_path, m_bytes, m_counted ? nullptr : &m_watch);
        m_haveBytes = m_counted = true;
    }
    return m_bytes;
}

void FileTurn::takenIn(qint64 size, std::optional<QByteArray> bytes)
{
    m_watch.advance(std::size_t(size));
    m_counted = true;
    if (bytes) {
        m_bytes = std::move(*bytes);
        m_haveBytes = true;
    }
}

const Codec &FileTurn::codec(std::optional<bool> wellFormedUtf8)
{
    // The first call settles the codec; later calls return it whatever wellFormedUtf8 they pass.
    if (m_used.codec)
        return *m_used.codec;
    const Codec &output = Codec::forEncoding(m_answers.encoding);
    // With bytes held, detection uses them; without them, it opens the file and reads it itself.
    if (m_answers.detect && m_haveBytes)
        m_used = detectEncoding(m_bytes, output, ansiCodePage(), wellFormedUtf8);
    else if (m_answers.detect)
        m_used = detectFileEncoding(InputFile(m_path), output, ansiCodePage(), wellFormedUtf8);
    else if (m_answers.readEncoding)
        m_used = {&Codec::forEncoding(*m_answers.readEncoding), true};
    else
        m_used = {&output, true};
    return *m_used.codec;
}

QString FileTurn::text()
{
    // Read before the codec is told, so that telling it reads nothing again.
    const QByteArray &fileBytes = bytes();
    const Codec &input = codec();
    qsizetype invalid = 0;
    QString text = input.decodeFile(fileBytes, m_path, &invalid);
    m_invalidBytes += invalid;
    // The file's bytes go as soon as they are decoded.
    m_bytes = QByteArray();
    m_haveBytes = false;
    return text;
}

bool FileTurn::textInPieces(std::size_t pieceBytes, const std::function<bool(QStringView)> &take)
{
    qint64 read = 0;
    const bool whole = readTextInPieces(m_path, codec(), pieceBytes, read, take, &m_invalidBytes);
    // The watch advances by the bytes actually read, also when take ended the reading early.
    m_watch.advance(std::size_t(read));
    m_counted = true;
    return whole;
}
