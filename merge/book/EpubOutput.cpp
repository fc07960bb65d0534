#include "merge/book/EpubOutput.h"

#include "merge/book/ChapterHeading.h"
#include "merge/book/XmlText.h"

#include <QUuid>

#include <cstddef>
#include <cstring>

namespace {

// A page's bytes go to the archive in pieces of this size.
constexpr qsizetype kPieceBytes = qsizetype(256) << 10;
// Text between two looks at the stop request.
constexpr qsizetype kStopCheckBytes = qsizetype(4) << 20;

// Names a book by its content: a name-based UUID in a namespace of our own.
const QUuid kBookNamespace(QStringLiteral("{6c1f6a52-4a0e-4f59-9c55-2e1b1bd0e7a4}"));

// The position of the next CR or LF in text from from on, or its size. Lines
// end in LF far more often than in CR, and memchr looks at many bytes at a
// time: LF is looked for first, then CR only before it.
qsizetype lineEnd(QByteArrayView text, qsizetype from)
{
    const char *data = text.data();
    const auto *lf =
        static_cast<const char *>(std::memchr(data + from, '\n', std::size_t(text.size() - from)));
    const qsizetype end = lf ? lf - data : text.size();
    const auto *cr =
        static_cast<const char *>(std::memchr(data + from, '\r', std::size_t(end - from)));
    return cr ? cr - data : end;
}

} // namespace

EpubOutput::EpubOutput(const OutputTarget &target, BookMetadata metadata, std::stop_token stop)
    : m_metadata(std::move(metadata))
    , m_stop(std::move(stop))
    , m_zip(target, m_metadata.modified)
{
    m_zip.addEntry("mimetype", "application/epub+zip");
    m_zip.addEntry("META-INF/container.xml", containerDocument());
    m_zip.addEntry("EPUB/style.css", styleSheet());
    m_identity = m_metadata.title.toUtf8() + '\0' + m_metadata.author.toUtf8() + '\0';
}

void EpubOutput::beginFile(const QString &title, bool printTitle)
{
    m_fileTitle = title;
    m_fileEntered = false;
    if (printTitle) {
        openPage(title, true, 1);
        addFileEntry();
    }
}

void EpubOutput::addFileEntry()
{
    m_toc.append({m_fileTitle, m_pages, {}});
    m_fileEntered = true;
}

bool EpubOutput::appendText(QByteArrayView utf8)
{
    // The first NUL ends the text, as for every merge.
    if (const auto *nul =
            static_cast<const char *>(std::memchr(utf8.data(), '\0', std::size_t(utf8.size()))))
        utf8 = utf8.first(nul - utf8.data());
    qsizetype start = 0;
    qsizetype nextCheck = kStopCheckBytes;
    while (start < utf8.size()) {
        const qsizetype end = lineEnd(utf8, start);
        appendLine(utf8.sliced(start, end - start));
        if (end == utf8.size())
            break;
        start = end + (utf8[end] == '\r' && end + 1 < utf8.size() && utf8[end + 1] == '\n' ? 2 : 1);
        if (start >= nextCheck) {
            nextCheck = start + kStopCheckBytes;
            if (m_stop.stop_requested())
                return false;
        }
    }
    return true;
}

void EpubOutput::appendLine(QByteArrayView line)
{
    if (mayBeChapterHeading(line)) {
        const QString text = QString::fromUtf8(line);
        if (isChapterHeading(text)) {
            closePage();
            openPage(text.trimmed(), true, 2);
            if (!m_fileEntered)
                addFileEntry();
            m_toc.last().children.append({text.trimmed(), m_pages, {}});
            return;
        }
    }
    if (!m_pageOpen) {
        QByteArray probe;
        if (!appendXmlText(probe, line))
            return;
        openPage(m_fileTitle, false, 1);
        if (!m_fileEntered)
            addFileEntry();
    }
    const qsizetype before = m_buffer.size();
    m_buffer.append("<p>");
    if (appendXmlText(m_buffer, line))
        m_buffer.append("</p>\n");
    else
        m_buffer.truncate(before);
    if (m_buffer.size() >= kPieceBytes)
        writeBuffered();
}

void EpubOutput::endFile()
{
    if (!m_fileEntered) {
        openPage(m_fileTitle, false, 1);
        addFileEntry();
    }
    closePage();
}

void EpubOutput::openPage(const QString &title, bool heading, int level)
{
    closePage();
    ++m_pages;
    m_zip.beginEntry(QByteArray(kBookFolder + pageName(m_pages)).constData());
    m_pageOpen = true;
    m_pageSize = 0;
    m_buffer = pageStart(m_metadata, title, heading, level);
}

void EpubOutput::closePage()
{
    if (!m_pageOpen)
        return;
    m_buffer.append(pageEnd());
    writeBuffered();
    const quint32 crc = m_zip.endEntry();
    m_pageOpen = false;
    m_identity += QByteArray::number(crc, 16) + ':' + QByteArray::number(m_pageSize) + ';';
}

void EpubOutput::writeBuffered()
{
    m_pageSize += m_buffer.size();
    m_zip.write(m_buffer);
    m_buffer.resize(0);
}

void EpubOutput::commit()
{
    closePage();
    // A book must have a page: one for its title when no file was there.
    if (m_pages == 0) {
        m_fileTitle = m_metadata.title;
        openPage(m_fileTitle, true, 1);
        addFileEntry();
        closePage();
    }
    const QString identifier =
        QStringLiteral("urn:uuid:")
        + QUuid::createUuidV5(kBookNamespace, m_identity).toString(QUuid::WithoutBraces);
    m_zip.addEntry("EPUB/nav.xhtml", navigationDocument(m_metadata, m_toc));
    m_zip.addEntry("EPUB/toc.ncx", ncxDocument(m_metadata, identifier, m_toc));
    m_zip.addEntry(kPackagePath, packageDocument(m_metadata, identifier, m_pages));
    m_zip.commit();
}
