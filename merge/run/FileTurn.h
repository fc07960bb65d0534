#pragma once

#include "merge/base/PhaseWatch.h"
#include "merge/disk/FileReading.h"
#include "merge/run/FileAnswers.h"
#include "merge/text/EncodingDetection.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <functional>
#include <optional>

class Codec;

// One file's turn in a merge: the listed file as the run found it at its
// turn (looked at once), what the turn asked of the options (asked once), and
// everything read of the file, read here and only here: its bytes (whole, or
// its text in pieces), the codec it is read in, its name line and the
// five-space line after it. A sink (the line list, the streamed output, the
// duplicate remover) takes from it what it needs, on the thread the run
// gives it.
class FileTurn {
public:
    FileTurn(QString path, const FileStamp &stamp, const FileAnswers &answers, PhaseWatch &watch);

    const QString &path() const { return m_path; }
    const FileStamp &stamp() const { return m_stamp; }
    qint64 size() const { return m_stamp.size; }
    const FileAnswers &answers() const { return m_answers; }
    // Asked for a stop; counts the file's bytes taken in, for the run to show.
    PhaseWatch &watch() { return m_watch; }
    const PhaseWatch &watch() const { return m_watch; }

    // The line before the file's text, when the turn asks for one.
    std::optional<QString> nameLine() const;
    // The line after it, when asked for: five spaces, so not an empty line.
    std::optional<QStringView> blankLine() const;

    // The file's bytes, read whole when first asked for and counted taken in.
    const QByteArray &bytes();
    // The file as another reader (the read-ahead) took it in: size bytes
    // counted, and its bytes when that reader kept them (else bytes() reads
    // them, without counting them again).
    void takenIn(qint64 size, std::optional<QByteArray> bytes);
    // The codec the file is read in: the one every file is read in, the
    // output's, or, when the turn asks to detect it, the one its bytes show,
    // read in pieces from the file unless bytes() holds them.
    // wellFormedUtf8, when the caller knows it, spares detection that check.
    const Codec &codec(std::optional<bool> wellFormedUtf8 = std::nullopt);
    // The text of bytes() decoded whole; the bytes go then.
    QString text();
    // The text handed to take in pieces of whole lines of about pieceBytes
    // bytes, never all of it in memory (readTextInPieces); false when take
    // said to end.
    bool textInPieces(std::size_t pieceBytes, const std::function<bool(QStringView)> &take);

    // The codec the file was read in, for the run to report; none until it
    // was asked for.
    const DetectedEncoding &used() const { return m_used; }
    // Bytes of the file that were not text in the codec it was read in, as
    // far as its text was read (UTF-8 only); the sink adds those it decoded
    // itself.
    qsizetype invalidBytes() const { return m_invalidBytes; }
    void addInvalidBytes(qsizetype count) { m_invalidBytes += count; }

private:
    const QString m_path;
    const FileStamp m_stamp;
    const FileAnswers &m_answers;
    PhaseWatch &m_watch;
    QByteArray m_bytes;
    bool m_haveBytes = false;
    bool m_counted = false;
    DetectedEncoding m_used;
    qsizetype m_invalidBytes = 0;
};
