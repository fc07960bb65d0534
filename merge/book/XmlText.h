#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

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

// Appends text as writeXmlText writes it; returns hasVisibleText(text).
bool appendXmlText(QByteArray &out, QByteArrayView text);

// text as character data or an attribute value: as above, and " escaped too.
QByteArray xmlText(QStringView text);
