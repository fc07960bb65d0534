#pragma once

#include "merge/book/BookDocuments.h"
#include "merge/book/BookMetadata.h"
#include "merge/book/ZipWriteBehind.h"
#include "merge/disk/OutputTarget.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <stop_token>

// An EPUB 3 book written while the files are read: each listed file is a
// chapter, titled by its name line, and each chapter heading in a file's text
// (isChapterHeading) starts a further page under the file's entry of the
// table of contents. Each line of text is a paragraph; lines of blanks make
// none. A long chapter goes on in further pages of a bounded size, which the
// reading order has and the table of contents does not. Pages are written as
// they come: memory holds the table of contents, never the text. The
// identifier is derived from the content, so that the same files give the
// same book, whenever it was made.
class EpubOutput {
public:
    // Creates the archive beside the target, with the parts that come first.
    // metadata's title and language must not be empty. EFCreateError as
    // AtomicFile gives it.
    EpubOutput(const OutputTarget &target, BookMetadata metadata, std::stop_token stop = {});

    // A listed file's turn: its entry in the table of contents, titled title
    // (never empty), printed as its first page's heading when printTitle.
    void beginFile(const QString &title, bool printTitle);
    // Some of the file's text, whole lines, as UTF-8 without a mark: a
    // line ends at CR LF, CR or LF, as a merge splits lines. False when a
    // stop ended it part-way.
    bool appendText(QByteArrayView utf8);
    // Ends the file's turn; a file without text still has its page.
    void endFile();
    // The navigation documents and the package document, then the complete
    // book replaces the target.
    void commit();

private:
    void openPage(const QString &title, bool heading, int level);
    void closePage();
    void writeBuffered();
    // Each appends the line that text begins with and returns where the next
    // line begins.
    const char *appendLine(QByteArrayView text);
    const char *appendParagraph(QByteArrayView text);
    // Where bytes more can be written to the page's buffer, after what it
    // holds; the caller counts what it wrote in m_used.
    char *roomFor(qsizetype bytes);
    void appendBytes(QByteArrayView bytes);
    void addFileEntry();
    QString identifier();

    BookMetadata m_metadata;
    std::stop_token m_stop;
    ZipWriteBehind m_zip;
    QList<TocEntry> m_toc;
    QByteArray m_buffer;  // of the open page, written out in pieces
    qsizetype m_used = 0; // bytes of m_buffer that hold the page
    // The end of the text being appended: a line's search may read on to it.
    const char *m_readable = nullptr;
    int m_pages = 0;
    bool m_pageOpen = false;
    QString m_pageTitle;
    qint64 m_pageSize = 0;     // bytes of the open page given to the archive
    QList<qint64> m_pageSizes; // what the identifier is derived from, with the CRCs
    // The file in turn: its title, and whether its entry is in m_toc yet.
    QString m_fileTitle;
    bool m_fileEntered = false;
};
