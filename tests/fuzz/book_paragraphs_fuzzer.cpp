// A book's one-pass paragraph writer against the careful way, line by line:
// any well-formed text, every way of finding stops, any limit and slice give
// the paragraphs of the lines passed, as the careful way writes them, and
// stop only where a line begins.

#include "FuzzSupport.h"

#include "merge/book/ChapterHeading.h"
#include "merge/book/XmlText.h"

#include <QString>

#include <cstdint>

namespace {

// The lines of text, each as a paragraph where it has text to show.
QByteArray carefully(QByteArrayView text)
{
    QByteArray xml;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        const QByteArrayView line = text.sliced(start, end - start);
        if (hasVisibleText(line)) {
            xml += "<p>";
            appendXmlText(xml, line);
            xml += "</p>\n";
        }
        start = end + (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
    }
    return xml;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const qsizetype limit = qsizetype(data[0]) * 8;
    const qsizetype slice = 16 + qsizetype(data[1]);
    // A book is given well-formed UTF-8.
    const QByteArray text =
        QString::fromUtf8(QByteArrayView(data + 2, qsizetype(size) - 2)).toUtf8();
    QByteArray first;
    for (const XmlScan scan : {XmlScan::Scalar, XmlScan::Sse2, XmlScan::Avx2, XmlScan::Avx512}) {
        if (!isSupported(scan))
            continue;
        // Exactly the room promised, so that the sanitizer sees any write past it.
        QByteArray out(limit + 5 * slice + 128, Qt::Uninitialized);
        const XmlParagraphs written =
            writeXmlParagraphs(out.data(), out.constData() + limit, text, text.constEnd(), slice,
                               headingStarts(), mayBeChapterHeading, scan);
        const qsizetype next = written.next - text.constData();
        FUZZ_CHECK(next >= 0 && next <= text.size());
        FUZZ_CHECK(next == 0 || next == text.size() || text[next - 1] == '\n'
                   || (text[next - 1] == '\r' && text[next] != '\n'));
        out.resize(written.out - out.constData());
        FUZZ_CHECK(out == carefully(QByteArrayView(text).first(next)));
        if (scan == XmlScan::Scalar)
            first = out;
        FUZZ_CHECK(out == first);
    }
    return 0;
}
