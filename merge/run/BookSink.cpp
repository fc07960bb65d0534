#include "merge/run/BookSink.h"

#include "merge/base/FilePath.h"
#include "merge/book/EpubOutput.h"
#include "merge/run/FileTurn.h"
#include "merge/run/NameLine.h"
#include "merge/text/Codec.h"
#include "merge/text/Utf8Validation.h"

#include <QDir>

namespace {

// A chapter's title: the file's name line, or its whole name where that
// leaves nothing (".txt"), as a table of contents needs words.
QString chapterTitle(const QString &path)
{
    const QString nameLine = NameLine(path);
    if (!nameLine.trimmed().isEmpty())
        return nameLine;
    return displayName(QDir::cleanPath(path).section(u'/', -1));
}

// Well-formed UTF-8 goes into the book as it is: the check is the plan.
FilePlan planOf(QByteArrayView bytes, QByteArray &)
{
    const QByteArrayView body = Codec::forEncoding(Encoding::Utf8).withoutMark(bytes);
    if (isWellFormedUtf8(body))
        return {FileShape::AsIs, body};
    return {FileShape::Convert, {}};
}

} // namespace

BookSink::BookSink(EpubOutput &book, QList<FileRow> rows, bool readAtTurn)
    : m_book(book)
    , m_files(std::move(rows), &planOf)
    , m_readAtTurn(readAtTurn)
{
}

qint64 BookSink::bytesTaken(const FileTurn &turn) const
{
    // Nothing is counted until the read-ahead hands the file over.
    const auto taken = qint64(turn.watch().done());
    return taken > 0 ? taken : m_files.bytesBeingRead();
}

bool BookSink::take(FileTurn &turn)
{
    const Codec &utf8 = Codec::forEncoding(Encoding::Utf8);
    std::optional<FileReadAhead::File> file = m_files.next();
    std::optional<bool> checked;
    if (m_readAtTurn && (!file || !(file->stamp == turn.stamp()))) {
        file.reset();
    } else if (!file) {
        return true;
    } else {
        turn.takenIn(file->size, file->bytes);
        checked = file->shape == FileShape::AsIs;
    }
    m_book.beginFile(chapterTitle(turn.path()), turn.nameLine().has_value());
    const QByteArray &bytes = file ? file->bytes : turn.bytes();
    const QByteArrayView body = utf8.withoutMark(bytes);
    const bool wellFormed = checked ? *checked : isWellFormedUtf8(body);
    const Codec &codec = turn.codec(wellFormed);
    const bool whole = &codec == &utf8 && wellFormed ? m_book.appendText(body)
                                                     : m_book.appendText(utf8.encode(turn.text()));
    if (whole)
        m_book.endFile();
    return whole;
}
