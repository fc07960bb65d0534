#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

// Text made fit for XML 1.0 documents, in UTF-8.

// Appends text, well-formed UTF-8, as character data: & < > become
// references and the characters XML forbids are dropped (the C0 controls but
// tab, LF and CR; U+FFFE and U+FFFF). Returns whether any character but
// blanks (space, tab, U+3000) was appended: a line of blanks makes no
// paragraph. Leading blanks are kept, as a Chinese text indents with them.
bool appendXmlText(QByteArray &out, QByteArrayView text);

// text as character data or an attribute value: as above, and " escaped too.
QByteArray xmlText(QStringView text);
