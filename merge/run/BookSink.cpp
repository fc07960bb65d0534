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

} // namespace

BookSink::BookSink(EpubOutput &book)
    : m_book(book)
{
}

bool BookSink::take(FileTurn &turn)
{
    const Codec &utf8 = Codec::forEncoding(Encoding::Utf8);
    m_book.beginFile(chapterTitle(turn.path()), turn.nameLine().has_value());
    const QByteArray &bytes = turn.bytes();
    const QByteArrayView body = utf8.withoutMark(bytes);
    const bool wellFormed = isWellFormedUtf8(body);
    const Codec &codec = turn.codec(wellFormed);
    const bool whole = &codec == &utf8 && wellFormed ? m_book.appendText(body)
                                                     : m_book.appendText(utf8.encode(turn.text()));
    if (whole)
        m_book.endFile();
    return whole;
}
