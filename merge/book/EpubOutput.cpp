#include "merge/book/EpubOutput.h"

#include "merge/book/ChapterHeading.h"
#include "merge/book/XmlText.h"

#include <QUuid>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// A page's bytes go to the archive in pieces of this size.
constexpr qsizetype kPieceBytes = qsizetype(256) << 10;
// A chapter longer than this goes on in a further page, at the end of a
// paragraph: readers lay out a page whole, and some refuse or take long over
// pages much bigger (a whole novel without headings would be one).
constexpr qsizetype kMostPageBytes = qsizetype(256) << 10;
// A longer line is written in slices of this size, so that the room its
// references may need stays small.
constexpr qsizetype kSliceBytes = qsizetype(16) << 10;
// A page's buffer: a piece, and room for the slice that ends it and for the
// block that writeXmlParagraphs may store beyond it.
constexpr qsizetype kBufferBytes = kPieceBytes + 5 * kSliceBytes + 128;
// The entries before the first page: mimetype, container.xml, style.css.
constexpr qsizetype kEntriesBeforePages = 3;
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

// Where the line after the break at end begins: CR LF is one break.
const char *afterBreak(QByteArrayView text, const char *end)
{
    if (end == text.end())
        return end;
    if (*end == '\r' && end + 1 < text.end() && end[1] == '\n')
        return end + 2;
    return end + 1;
}

// Where a slice of text, well-formed UTF-8, may end at most at: the start of
// the character that at lies in.
qsizetype characterStart(QByteArrayView text, qsizetype at)
{
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) // 10______
        --at;
    return at;
}

} // namespace

EpubOutput::EpubOutput(const OutputTarget &target, BookMetadata metadata, std::stop_token stop)
    : m_metadata(std::move(metadata))
    , m_stop(std::move(stop))
    , m_zip(target, m_metadata.modified)
{
    // The format asks for mimetype first, as it is.
    m_zip.addEntry("mimetype", ZipMethod::Stored, "application/epub+zip");
    m_zip.addEntry("META-INF/container.xml", ZipMethod::Uncompressed, containerDocument());
    m_zip.addEntry("EPUB/style.css", ZipMethod::Uncompressed, styleSheet());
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
    m_readable = utf8.data() + utf8.size();
    qsizetype start = 0;
    qsizetype nextCheck = kStopCheckBytes;
    while (start < utf8.size()) {
        // Most lines go the quick way, up to the one that needs a closer
        // look, a new page or a piece written out.
        if (m_pageOpen) {
            const qint64 limit = std::min<qint64>(kPieceBytes, kMostPageBytes - m_pageSize);
            if (m_used < limit) {
                char *const buffer = m_buffer.data();
                const XmlParagraphs written = writeXmlParagraphs(
                    buffer + m_used, buffer + limit, utf8.sliced(start), m_readable, kSliceBytes,
                    headingStarts(), mayBeChapterHeading);
                m_used = written.out - buffer;
                start = written.next - utf8.data();
                if (start == utf8.size())
                    break;
            }
        }
        start = appendLine(utf8.sliced(start)) - utf8.data();
        if (start >= nextCheck) {
            nextCheck = start + kStopCheckBytes;
            if (m_stop.stop_requested())
                return false;
        }
    }
    return true;
}

const char *EpubOutput::appendLine(QByteArrayView text)
{
    if (mayBeChapterHeading(text)) {
        const QByteArrayView line = text.first(lineEnd(text, 0));
        const QString heading = QString::fromUtf8(line);
        if (isChapterHeading(heading)) {
            closePage();
            openPage(heading.trimmed(), true, 2);
            if (!m_fileEntered)
                addFileEntry();
            m_toc.last().children.append({heading.trimmed(), m_pages, {}});
            return afterBreak(text, line.end());
        }
    }
    const char *const visible = firstVisible(text);
    if (visible == text.end() || *visible == '\n' || *visible == '\r')
        return afterBreak(text, visible);
    if (!m_pageOpen) {
        openPage(m_fileTitle, false, 1);
        if (!m_fileEntered)
            addFileEntry();
    } else if (m_pageSize + m_used >= kMostPageBytes) {
        // A part of the same chapter: no entry of its own, no heading again.
        const QString title = m_pageTitle;
        openPage(title, false, 1);
    }
    return appendParagraph(text);
}

const char *EpubOutput::appendParagraph(QByteArrayView text)
{
    bool first = true;
    for (;;) {
        // A long line in slices, so that the room its references may need
        // stays small; most lines are one slice.
        const qsizetype slice =
            text.size() <= kSliceBytes ? text.size() : characterStart(text, kSliceBytes);
        char *out = roomFor(5 * slice + 8);
        if (first)
            out = std::copy_n("<p>", 3, out);
        first = false;
        const char *end = nullptr;
        out = writeXmlLine(out, text.first(slice), m_readable, &end);
        if (slice == text.size() || end != text.data() + slice) {
            out = std::copy_n("</p>\n", 5, out);
            m_used = out - m_buffer.constData();
            return afterBreak(text, end);
        }
        m_used = out - m_buffer.constData();
        text = text.sliced(slice);
    }
}

char *EpubOutput::roomFor(qsizetype bytes)
{
    if (m_used >= kPieceBytes || m_used + bytes > m_buffer.size())
        writeBuffered();
    if (bytes > m_buffer.size())
        m_buffer.resize(bytes);
    return m_buffer.data() + m_used;
}

void EpubOutput::appendBytes(QByteArrayView bytes)
{
    std::memcpy(roomFor(bytes.size()), bytes.data(), std::size_t(bytes.size()));
    m_used += bytes.size();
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
    m_zip.beginEntry(kBookFolder + pageName(m_pages), ZipMethod::Uncompressed);
    m_pageOpen = true;
    m_pageTitle = title;
    m_pageSize = 0;
    m_buffer = m_zip.spareBuffer();
    m_buffer.resize(kBufferBytes);
    m_used = 0;
    appendBytes(pageStart(m_metadata, title, heading, level));
}

void EpubOutput::closePage()
{
    if (!m_pageOpen)
        return;
    appendBytes(pageEnd());
    writeBuffered();
    m_zip.endEntry();
    m_pageOpen = false;
    m_pageSizes.append(m_pageSize);
}

void EpubOutput::writeBuffered()
{
    m_pageSize += m_used;
    QByteArray next = m_zip.spareBuffer();
    next.resize(kBufferBytes);
    std::swap(next, m_buffer);
    next.resize(m_used);
    m_used = 0;
    m_zip.write(std::move(next));
}

QString EpubOutput::identifier()
{
    // The pages' sums and sizes stand for their bytes.
    const QList<quint32> crcs = m_zip.entryCrcs();
    QByteArray identity = m_metadata.title.toUtf8() + '\0' + m_metadata.author.toUtf8() + '\0';
    for (qsizetype page = 0; page < m_pageSizes.size(); ++page)
        identity += QByteArray::number(crcs[kEntriesBeforePages + page], 16) + ':'
                    + QByteArray::number(m_pageSizes[page]) + ';';
    return QStringLiteral("urn:uuid:")
           + QUuid::createUuidV5(kBookNamespace, identity).toString(QUuid::WithoutBraces);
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
    const QString identifier = this->identifier();
    m_zip.addEntry("EPUB/nav.xhtml", ZipMethod::Uncompressed,
                   navigationDocument(m_metadata, m_toc));
    m_zip.addEntry("EPUB/toc.ncx", ZipMethod::Uncompressed,
                   ncxDocument(m_metadata, identifier, m_toc));
    m_zip.addEntry(kPackagePath, ZipMethod::Uncompressed,
                   packageDocument(m_metadata, identifier, m_pages));
    m_zip.commit();
}
