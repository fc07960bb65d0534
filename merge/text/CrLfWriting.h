#pragma once

#include "merge/text/CrLfLines.h"

#include <QByteArrayView>

// What writeCrLfLines found and wrote.
struct CrLfWritten {
    // False when UTF-8 was to be checked and the text is not well-formed:
    // then nothing else holds.
    bool wellFormed = true;
    // The lines are the text itself (isCrLfClean): nothing was written.
    bool clean = false;
    // Otherwise how many bytes of out are the lines.
    qsizetype size = 0;
};

// The room writeCrLfLines may need for a text of size bytes.
qsizetype crLfRoom(qsizetype size);

// Writes into out, which has crLfRoom(text.size()) bytes, the bytes that
// forEachCrLfPiece gives for text in the byte layout, in one pass over it
// that also checks the text for well-formed UTF-8 when checkUtf8 is set. A
// clean text is only read, never copied, so that its caller can copy the
// file itself instead.
CrLfWritten writeCrLfLines(QByteArrayView text, bool checkUtf8, char *out);
// The same with the way of finding the breaks given.
CrLfWritten writeCrLfLines(QByteArrayView text, bool checkUtf8, char *out, BreakScan scan);
