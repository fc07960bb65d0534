#pragma once

#include "merge/book/BookMetadata.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

// The fixed parts of an EPUB 3 book and the documents that describe it, all
// UTF-8. Pages are numbered from 1 and named by pageName.

// One entry of the table of contents: a title and the page it opens; a
// listed file with chapter headings has them as its children.
struct TocEntry {
    QString title;
    int page = 0;
    QList<TocEntry> children;
};

// "chapter12.xhtml"; its manifest id is the name without ".xhtml".
QByteArray pageName(int page);

// META-INF/container.xml, naming the package document.
QByteArray containerDocument();
// The style sheet: a CJK-friendly font stack; paragraph indents are left to
// the text, which brings its own full-width spaces.
QByteArray styleSheet();
// A page up to its body's content, with title printed as a heading of the
// given level (1 or 2) when heading is set.
QByteArray pageStart(const BookMetadata &metadata, QStringView title, bool heading, int level);
QByteArray pageEnd();
// The navigation document and, for readers that know only EPUB 2, the NCX.
QByteArray navigationDocument(const BookMetadata &metadata, const QList<TocEntry> &toc);
QByteArray ncxDocument(const BookMetadata &metadata, const QString &identifier,
                       const QList<TocEntry> &toc);
// The package document, for pages 1 to pages in reading order.
QByteArray packageDocument(const BookMetadata &metadata, const QString &identifier, int pages);

// Where the package document lies in the archive, and the folder of the rest.
inline constexpr char kPackagePath[] = "EPUB/package.opf";
inline constexpr char kBookFolder[] = "EPUB/";
