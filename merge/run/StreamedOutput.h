#pragma once

#include "merge/base/PhaseWatch.h"
#include "merge/disk/OutputTarget.h"
#include "merge/run/FileReadAhead.h"
#include "merge/run/FileShape.h"
#include "merge/run/WriteBehindFile.h"
#include "merge/text/TextEncoder.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <memory>

class Codec;
enum class UnitLayout;
class CodePageIdentity;
class InputFile;

// The output of a merge without duplicate removal, written while the files
// are read instead of after the last one, so that memory holds one input file
// at a time however many there are. It gives the bytes that collecting every
// line and saving the list (SaveToFile) would give. A file whose bytes come
// back unchanged through the codec (well-formed UTF-8, any UTF-16, a code-page
// file without undecodable bytes) is copied with only its line breaks made
// CR LF (or straight from the file by the kernel, when it needs none); any
// other is decoded and encoded again line by line.
class StreamedOutput {
public:
    // Creates the temporary file beside the target and writes the codec's mark.
    // A file being appended when watch says stop is left half-written: the
    // caller then does not commit, and the target stays as it was.
    // A file read in pieces (FileReadAhead::File::inPieces) is read
    // pieceBytes at a time.
    StreamedOutput(const OutputTarget &target, const Codec &codec,
                   const PhaseWatch *watch = nullptr, qsizetype pieceBytes = kPieceBytes);
    ~StreamedOutput();
    StreamedOutput(const StreamedOutput &) = delete;
    StreamedOutput &operator=(const StreamedOutput &) = delete;

    // The output's codec.
    const Codec &codec() const { return m_codec; }
    // Whether a file handed over as a part of itself to copy costs less than
    // one read into memory: the kernel copies it without moving the bytes.
    bool copiesInKernel() const { return m_file.copiesInKernel(); }

    // What the read-ahead makes of a file, on its thread: what its bytes need
    // when read in the output's codec, and where the lines' bytes lie in it
    // when they can be copied; and for a file in a one-byte encoding whose
    // line breaks need fixing, the fixed bytes themselves, written into
    // written (FileShape::Written) in the one pass that also checks them.
    FilePlan plan(QByteArrayView file, QByteArray &written) const;
    // A file read at its turn instead, planned as the read-ahead plans.
    FileReadAhead::File fileOf(const QString &path, const QByteArray &bytes) const;
    // What the file's bytes need: they can be copied when they are read with
    // the output's codec and, past the mark, decode into lines that the codec
    // writes back as the same bytes, line breaks aside (well-formed UTF-8, any
    // UTF-16, a code-page file without undecodable bytes); a file read with
    // another codec is always converted. Safe to call from any thread.
    FileShape shapeOf(QByteArrayView bytes, const Codec &input) const;

    // One line (a name line, the five-space line), then CR LF.
    void appendLine(QStringView line);
    // The lines of a file as the read-ahead gave it (or fileOf), read with
    // input, the codec it is read in: its bytes as planned when that is the
    // output's codec; else the file's own bytes, read again where the plan
    // kept only its fixed bytes or a part to copy, decoded and encoded again.
    // Long runs of bytes are written straight from the file's, which are
    // kept (shared) until they are. False when a stop ended it part-way.
    // invalidBytes gets the bytes that were not text in input (UTF-8 only).
    // A file in pieces is read here, a piece at a time, each counted in
    // taken when given: copied while its bytes are the output's, else
    // decoded as it comes (TextDecoder) and written line by line.
    bool append(const FileReadAhead::File &file, const Codec &input,
                qsizetype *invalidBytes = nullptr, PhaseWatch *taken = nullptr);
    // Replaces the target with the complete output.
    void commit();

    // Bytes of a big file read at a time: a few such pieces, their text and
    // their lines are all that a file takes in memory.
    static constexpr qsizetype kPieceBytes = qsizetype(2) << 20;

private:
    const Codec &m_codec;
    const CodePageIdentity *m_identity;
    const PhaseWatch *m_watch;
    QString m_path; // named by a failure of the codec's encoding
    WriteBehindFile m_file;
    TextEncoder m_encoder;
    QByteArray m_encoded;
    QByteArray m_crLfLines; // m_encoded's UTF-8 lines, their breaks made CR LF
    const qsizetype m_pieceBytes;

    bool stopRequested() const { return m_watch && m_watch->stopRequested(); }
    // Whether a file read with input is the output's bytes wherever the
    // output's codec reads them back unchanged: input is the output's codec,
    // or GB18030, which reads all of GBK alike, into GBK.
    bool readsAlike(const Codec &input) const;
    // A file planned for the output's codec.
    bool appendPlanned(const FileReadAhead::File &file, qsizetype *invalidBytes);
    // The lines of the file's bytes read with input, encoded again.
    bool appendConverted(const QByteArray &file, const Codec &input, qsizetype *invalidBytes);
    // The lines of text, encoded.
    bool appendLines(QStringView text);
    // A file too big to hold, read in pieces with input.
    bool appendInPieces(const QString &path, const Codec &input, qsizetype *invalidBytes,
                        PhaseWatch *taken);
    // The whole lines at the start of the file's bytes from offset on, as
    // long as they are the output's bytes, copied with their breaks made CR
    // LF; false when a stop ended it. rest gets where the lines that must be
    // converted begin, -1 when none are left.
    bool copyWhileUnchanged(const std::shared_ptr<const InputFile> &file, PhaseWatch *taken,
                            qint64 &rest);
    // Writes the bytes in pieces, asking for a stop between them; false
    // when a stop ended it part-way. Long pieces are written straight from
    // owner, which holds them; without an owner every piece is copied, so
    // that bytes may be reused at once.
    bool writePieces(const QByteArray *owner, QByteArrayView bytes);
    // appendLines into UTF-8, for text without NUL: false when a stop ended
    // it part-way.
    bool appendUtf8Lines(QStringView text);
    // The bytes past input's mark, in whole code units.
    static QByteArrayView body(QByteArrayView bytes, const Codec &input);
    static UnitLayout layout(const Codec &codec);
};
