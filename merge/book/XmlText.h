#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

#include <array>
#include <cstdint>

// Text made fit for XML 1.0 documents, in UTF-8.

// Writes text, well-formed UTF-8, as character data to out, which must have
// room for 5 * text.size() bytes, and returns where it ends: & < > become
// references and the characters XML forbids are dropped (the C0 controls but
// tab, LF and CR; U+FFFE and U+FFFF). Leading blanks are kept, as a Chinese
// text indents with them. The bytes up to readable, where that lies after
// text, may be read too: a line's search then goes on in whole blocks.
char *writeXmlText(char *out, QByteArrayView text, const char *readable);

// As writeXmlText, but only up to the first CR or LF of text: *lineEnd is set
// to that break, or to text's end.
char *writeXmlLine(char *out, QByteArrayView text, const char *readable, const char **lineEnd);

// Where writeXmlParagraphs stopped: the line it left (or text's end), and the
// end of what it wrote.
struct XmlParagraphs {
    const char *next;
    char *out;
};

// Says whether a line, given with the text after it, needs a closer look.
using LineLook = bool (*)(QByteArrayView lineOn);

// Writes the lines of text, well-formed UTF-8 from a line's start, as
// paragraphs ("<p>", the line as writeXmlLine writes it, "</p>\n") for as
// long as each is plain: after the blanks it may begin with (space, tab,
// U+3000; kept), its first character is one that firstVisible keeps at once
// (no control; of up to three bytes, not EF); where that character is one of
// lookCloser (a bit per character of the Basic Multilingual Plane),
// needsLook says the line needs none; and its break comes within sliceBytes
// of its start, or text ends first. Lines of blanks or of nothing are passed
// over, as they make no paragraph.
// Stops before the first line that is not plain, before any line once out
// has reached outLimit, or at text's end. out must have room for
// outLimit - out + 5 * sliceBytes + 128 bytes; readable as for writeXmlText.
// Lets a book write most lines without looking at each twice.
XmlParagraphs writeXmlParagraphs(char *out, const char *outLimit, QByteArrayView text,
                                 const char *readable, qsizetype sliceBytes,
                                 const std::array<std::uint64_t, 0x10000 / 64> &lookCloser,
                                 LineLook needsLook);

// The first character of text, well-formed UTF-8, that writeXmlText keeps and
// that is not a blank (space, tab, U+3000); else the first CR or LF before
// any, or text's end. A line of blanks makes no paragraph.
const char *firstVisible(QByteArrayView text);
// Whether firstVisible(text) is such a character.
bool hasVisibleText(QByteArrayView text);

// The ways of finding the bytes that writeXmlText must look at, each with the
// same bytes written; the one above is the fastest this processor supports.
enum class XmlScan { Scalar, Sse2, Avx2, Avx512 };
bool isSupported(XmlScan scan);
char *writeXmlText(char *out, QByteArrayView text, const char *readable, XmlScan scan);
char *writeXmlLine(char *out, QByteArrayView text, const char *readable, XmlScan scan,
                   const char **lineEnd);
XmlParagraphs writeXmlParagraphs(char *out, const char *outLimit, QByteArrayView text,
                                 const char *readable, qsizetype sliceBytes,
                                 const std::array<std::uint64_t, 0x10000 / 64> &lookCloser,
                                 LineLook needsLook, XmlScan scan);

// Appends text as writeXmlText writes it; returns hasVisibleText(text).
bool appendXmlText(QByteArray &out, QByteArrayView text);

// text as character data or an attribute value: as above, and " escaped too.
QByteArray xmlText(QStringView text);
