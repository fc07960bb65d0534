// The merge run's path for an EPUB book: each file read at its turn, as a
// text merge reads it, and handed to the book instead of the text output.
#include "merge/run/MergeRun.h"

#include "merge/base/FilePath.h"
#include "merge/book/BookMetadata.h"
#include "merge/book/EpubOutput.h"
#include "merge/disk/FileReading.h"
#include "merge/run/MergeOptions.h"
#include "merge/run/NameLine.h"
#include "merge/text/Codec.h"
#include "merge/text/EncodingDetection.h"
#include "merge/text/Utf8Validation.h"

#include <QDateTime>
#include <QDir>

#include <atomic>

namespace {

// A file bigger than this is read and put in the book while the caller's
// pump keeps the window alive, as for a text output.
constexpr qint64 kPumpedBookFileBytes = qint64(8) << 20;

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

RunOutcome MergeRun::bookOfRows(const QList<FileRow> &rows)
{
    BookMetadata metadata;
    metadata.title = m_options.bookTitle().trimmed();
    if (metadata.title.isEmpty())
        metadata.title = m_options.outputName().trimmed();
    if (metadata.title.isEmpty())
        metadata.title = QStringLiteral("txtmerge");
    metadata.author = m_options.bookAuthor().trimmed();
    metadata.language = bookLanguage();
    metadata.modified = QDateTime::currentDateTimeUtc();
    const QString path = m_options.outputFolder() + QDir::separator() + m_options.outputName()
                         + m_options.outputExtension();
    EpubOutput book(OutputTarget(path), metadata, m_control.stop);
    const Codec &utf8 = Codec::forEncoding(Encoding::Utf8);

    QList<qint64> sizes;
    MergeProgress progress = startProgress(rows, sizes);
    for (const FileRow &row : rows) {
        if (m_control.checkpoint())
            return RunOutcome::Stopped;
        const QString file = row.path();
        qint64 size = 0;
        if (isFileToMerge(file, &size)) {
            const FileAnswers answer = FileAnswers::askedOf(m_options);
            std::atomic<qint64> read{0};
            DetectedEncoding used;
            const auto addFile = [&]() {
                QByteArray bytes;
                readFileBytes(file, bytes, &read);
                const QByteArrayView body = utf8.withoutMark(bytes);
                const bool wellFormed = isWellFormedUtf8(body);
                used = inputCodec(bytes, answer, wellFormed);
                book.beginFile(chapterTitle(file), answer.fileName);
                // Well-formed UTF-8 goes in as it is; anything else through
                // its codec, as a text merge decodes it.
                bool whole = true;
                if (used.codec == &utf8 && wellFormed) {
                    whole = book.appendText(body);
                } else {
                    QByteArray text = utf8.encode(used.codec->decodeFile(bytes, file));
                    bytes = QByteArray();
                    whole = book.appendText(text);
                }
                if (whole)
                    book.endFile();
                return whole;
            };
            const bool whole =
                size > kPumpedBookFileBytes
                    ? showingProgress(progress, [&]() { return read.load(); }).whilePumping(addFile)
                    : addFile();
            reportInput(file, used);
            if (!whole)
                return RunOutcome::Stopped;
            progress.bytesRead += read;
        }
        ++progress.filesDone;
        if (m_progress)
            m_progress(progress);
    }
    if (m_control.stop.stop_requested())
        return RunOutcome::Stopped;
    m_control.progress(RunPhase::Writing, 0, 0);
    book.commit();
    return RunOutcome::Done;
}
