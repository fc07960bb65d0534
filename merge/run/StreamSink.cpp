#include "merge/run/StreamSink.h"

#include "merge/run/StreamedOutput.h"
#include "merge/text/Codec.h"

StreamSink::StreamSink(StreamedOutput &output, QList<FileRow> rows, bool readAtTurn)
    : m_output(output)
    , m_files(
          std::move(rows),
          [&output](QByteArrayView bytes, QByteArray &written) {
              return output.plan(bytes, written);
          },
          output.copiesInKernel())
    , m_readAtTurn(readAtTurn)
{
}

qint64 StreamSink::bytesTaken(const FileTurn &turn) const
{
    // Nothing is counted until the read-ahead hands the file over.
    const auto taken = qint64(turn.watch().done());
    return taken > 0 ? taken : m_files.bytesBeingRead();
}

bool StreamSink::take(FileTurn &turn)
{
    std::optional<FileReadAhead::File> file = m_files.next();
    if (m_readAtTurn && (!file || !(file->stamp == turn.stamp()))) {
        // Changed meanwhile: read as it is now, a big file in pieces too.
        if (turn.size() > FileReadAhead::kMostReadAhead)
            file = FileReadAhead::File{turn.path(), {}, FileShape::Convert, turn.size(), {},
                                       0,           0,  turn.stamp(),       true};
        else
            file = m_output.fileOf(turn.path(), turn.bytes());
    } else if (!file)
        return true;
    else
        // Fixed bytes are shaped for the output (cut at a NUL): telling the
        // file's encoding reads its own instead. A file in pieces is counted
        // as its pieces are read.
        turn.takenIn(file->inPieces ? 0 : file->size,
                     file->source || file->inPieces || file->shape == FileShape::Written
                         ? std::nullopt
                         : std::optional(file->bytes));
    if (const std::optional<QString> name = turn.nameLine())
        m_output.appendLine(*name);
    // For UTF-8 the plan checked the whole file, as telling its encoding
    // must, but for fixed bytes, which end at a NUL, and a file in pieces.
    const bool checked = m_output.codec().encoding() == Encoding::Utf8
                         && file->shape != FileShape::Written && !file->inPieces;
    const Codec &input =
        turn.codec(checked ? std::optional<bool>(file->shape != FileShape::Convert) : std::nullopt);
    qsizetype invalid = 0;
    const bool whole = m_output.append(*file, input, &invalid, &turn.watch());
    turn.addInvalidBytes(invalid);
    if (!whole)
        return false;
    if (const std::optional<QStringView> blank = turn.blankLine())
        m_output.appendLine(*blank);
    return true;
}
