/*
 * Builds the EPUB documents as UTF-8 byte arrays by concatenation: the container, the style sheet,
 * the frame of each page, the navigation document, the NCX and the package document. Titles, the
 * language, the author and the identifier pass through xmlText before they go in; the markup
 * around them is literal. The table of contents tree is walked by two recursive helpers, one for
 * the nested ol lists of the navigation document and one for the NCX navPoints, where a single
 * NavCount carried through the whole walk numbers entries and pages. Every link, manifest item and
 * spine entry takes its name from pageName, so they agree.
 */
#include "merge/book/BookDocuments.h"

#include "merge/book/XmlText.h"

namespace {

// The escaped tag, used both in xml:lang and lang attributes and as dc:language text.
QByteArray language(const BookMetadata &metadata)
{
    return xmlText(metadata.language);
}

// The heading of the table of contents, in the book's language.
QByteArray contentsTitle(const BookMetadata &metadata)
{
    // Any tag starting with zh gets the Chinese title; every other tag, und included, gets the
    // English one.
    return metadata.language.startsWith(u"zh") ? QByteArray("目录") : QByteArray("Contents");
}

// Lines are indented two spaces per depth. A child list goes inside its parent's li, after the
// link, at depth + 2, because the li lines sit two spaces deeper than their ol. For example, depth
// 0 puts the ol at column 0, its li at 2, a child ol at 4 and that ol's li at 6. An empty list
// still writes an empty ol.
void appendNavigationList(QByteArray &out, const QList<TocEntry> &entries, int depth)
{
    const QByteArray indent(2 * depth, ' ');
    out += indent + "<ol>\n";
    for (const TocEntry &entry : entries) {
        out += indent + "  <li><a href=\"" + pageName(entry.page) + "\">" + xmlText(entry.title)
               + "</a>";
        // Without children the li closes on the line of its link; with them, the closing tag is
        // put back at the li's indent.
        if (!entry.children.isEmpty()) {
            out += '\n';
            appendNavigationList(out, entry.children, depth + 2);
            out += indent + "  ";
        }
        out += "</li>\n";
    }
    out += indent + "</ol>\n";
}

// Where the NCX's entries stand: each entry's number, and each page's place
// among the pages that entries open (playOrder), which must have no gaps:
// two entries that open the same page share it, and the further pages of a
// long chapter have none.
struct NavCount {
    // The number of the next navPoint id, nav1 first, in document order.
    int next = 1;
    // The page of the entry written last; 0 matches no page, as pages start at 1.
    int lastPage = 0;
    // The playOrder given last.
    int order = 0;
};

// Depth first, so a child's navPoint lies inside its parent's and is numbered after it; each level
// adds two spaces of indent.
void appendNavPoints(QByteArray &out, const QList<TocEntry> &entries, int depth, NavCount &count)
{
    const QByteArray indent(2 * depth, ' ');
    for (const TocEntry &entry : entries) {
        // The entries open pages in reading order.
        if (entry.page != count.lastPage) {
            count.lastPage = entry.page;
            ++count.order;
        }
        const QByteArray number = QByteArray::number(count.order);
        out += indent + "<navPoint id=\"nav" + QByteArray::number(count.next++) + "\" playOrder=\""
               + number + "\">\n" + indent + "  <navLabel><text>" + xmlText(entry.title)
               + "</text></navLabel>\n" + indent + "  <content src=\"" + pageName(entry.page)
               + "\"/>\n";
        appendNavPoints(out, entry.children, depth + 1, count);
        out += indent + "</navPoint>\n";
    }
}

// The levels of the deepest branch: 0 for an empty list, 1 when no entry has children, 2 when some
// entry has children without children of their own.
int depthOf(const QList<TocEntry> &entries)
{
    int depth = 0;
    for (const TocEntry &entry : entries)
        depth = std::max(depth, 1 + depthOf(entry.children));
    return depth;
}

} // namespace

QByteArray pageName(int page)
{
    return "chapter" + QByteArray::number(page) + ".xhtml";
}

QByteArray containerDocument()
{
    // The rootfile points at kPackagePath, the path under which the package document is stored.
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<container version=\"1.0\" "
                      "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
                      "  <rootfiles>\n"
                      "    <rootfile full-path=\"")
           + kPackagePath
           + "\" media-type=\"application/oebps-package+xml\"/>\n"
             "  </rootfiles>\n"
             "</container>\n";
}

QByteArray styleSheet()
{
    return QByteArrayLiteral(
        "body {\n"
        "  font-family: \"Noto Serif CJK SC\", \"Source Han Serif SC\", \"Songti SC\",\n"
        "    \"SimSun\", serif;\n"
        "  line-height: 1.7;\n"
        "}\n"
        "h1, h2 {\n"
        "  font-family: \"Noto Sans CJK SC\", \"Source Han Sans SC\", \"PingFang SC\",\n"
        "    \"Microsoft YaHei\", sans-serif;\n"
        "  text-align: center;\n"
        "  margin: 1.5em 0 1em;\n"
        "}\n"
        "h1 { font-size: 1.5em; }\n"
        "h2 { font-size: 1.25em; }\n"
        "p {\n"
        "  margin: 0 0 0.6em;\n"
        "  text-indent: 0;\n"
        "}\n");
}

// The title is escaped once for both the title element and the heading. The result stops inside
// body, for the page's text and then pageEnd.
QByteArray pageStart(const BookMetadata &metadata, QStringView title, bool heading, int level)
{
    const QByteArray lang = language(metadata);
    const QByteArray text = xmlText(title);
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<!DOCTYPE html>\n"
                     "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\""
                     + lang + "\" lang=\"" + lang
                     + "\">\n"
                       "<head>\n"
                       "<title>"
                     + text
                     + "</title>\n"
                       "<link rel=\"stylesheet\" type=\"text/css\" href=\"style.css\"/>\n"
                       "</head>\n"
                       "<body>\n";
    if (heading) {
        // The level is printed as given; the style sheet has rules only for h1 and h2.
        const QByteArray tag = "h" + QByteArray::number(level);
        out += "<" + tag + ">" + text + "</" + tag + ">\n";
    }
    return out;
}

QByteArray pageEnd()
{
    return QByteArrayLiteral("</body>\n</html>\n");
}

QByteArray navigationDocument(const BookMetadata &metadata, const QList<TocEntry> &toc)
{
    const QByteArray lang = language(metadata);
    // The contents title appears twice, as the page title and as the nav's h1.
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<!DOCTYPE html>\n"
                     "<html xmlns=\"http://www.w3.org/1999/xhtml\" "
                     "xmlns:epub=\"http://www.idpf.org/2007/ops\" xml:lang=\""
                     + lang + "\" lang=\"" + lang
                     + "\">\n"
                       "<head>\n"
                       "<title>"
                     + contentsTitle(metadata)
                     + "</title>\n"
                       "<link rel=\"stylesheet\" type=\"text/css\" href=\"style.css\"/>\n"
                       "</head>\n"
                       "<body>\n"
                       "<nav epub:type=\"toc\" id=\"toc\">\n"
                       "<h1>"
                     + contentsTitle(metadata) + "</h1>\n";
    // The list starts at depth 0, directly inside the nav.
    appendNavigationList(out, toc, 0);
    out += "</nav>\n</body>\n</html>\n";
    return out;
}

QByteArray ncxDocument(const BookMetadata &metadata, const QString &identifier,
                       const QList<TocEntry> &toc)
{
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\" "
                     "xml:lang=\""
                     + language(metadata)
                     + "\">\n"
                       "  <head>\n"
                       "    <meta name=\"dtb:uid\" content=\""
                     + xmlText(identifier)
                     + "\"/>\n"
                       "    <meta name=\"dtb:depth\" content=\""
                     + QByteArray::number(std::max(1, depthOf(toc)))
                     + "\"/>\n"
                       "    <meta name=\"dtb:totalPageCount\" content=\"0\"/>\n"
                       "    <meta name=\"dtb:maxPageNumber\" content=\"0\"/>\n"
                       "  </head>\n"
                       "  <docTitle><text>"
                     + xmlText(metadata.title)
                     + "</text></docTitle>\n"
                       "  <navMap>\n";
    // A fresh count for each document, so ids start at nav1 and playOrder at 1.
    NavCount count;
    // Depth 2 gives four spaces of indent, inside navMap.
    appendNavPoints(out, toc, 2, count);
    out += "  </navMap>\n</ncx>\n";
    return out;
}

QByteArray packageDocument(const BookMetadata &metadata, const QString &identifier, int pages)
{
    // Converted to UTC before formatting, which the Z at the end of the format states.
    const QByteArray modified =
        metadata.modified.toUTC().toString(u"yyyy-MM-ddTHH:mm:ssZ").toUtf8();
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" "
                     "unique-identifier=\"book-id\" xml:lang=\""
                     + language(metadata)
                     + "\">\n"
                       "  <metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
                       "    <dc:identifier id=\"book-id\">"
                     + xmlText(identifier)
                     + "</dc:identifier>\n"
                       "    <dc:title>"
                     + xmlText(metadata.title) + "</dc:title>\n";
    // With no author the creator element is left out.
    if (!metadata.author.isEmpty())
        out += "    <dc:creator>" + xmlText(metadata.author) + "</dc:creator>\n";
    out += "    <dc:language>" + language(metadata)
           + "</dc:language>\n"
             "    <meta property=\"dcterms:modified\">"
           + modified
           + "</meta>\n"
             "  </metadata>\n"
             "  <manifest>\n"
             "    <item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" "
             "properties=\"nav\"/>\n"
             "    <item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>\n"
             "    <item id=\"css\" href=\"style.css\" media-type=\"text/css\"/>\n";
    // Each page has a manifest item whose id is its name less the last six bytes, ".xhtml": page
    // 12 gives chapter12. With zero pages only the three fixed items are listed.
    for (int page = 1; page <= pages; ++page) {
        const QByteArray name = pageName(page);
        out += "    <item id=\"" + name.chopped(6) + "\" href=\"" + name
               + "\" media-type=\"application/xhtml+xml\"/>\n";
    }
    out += "  </manifest>\n  <spine toc=\"ncx\">\n";
    // The spine refers to the same ids in page order, which is the reading order.
    for (int page = 1; page <= pages; ++page)
        out += "    <itemref idref=\"" + pageName(page).chopped(6) + "\"/>\n";
    out += "  </spine>\n</package>\n";
    return out;
}
