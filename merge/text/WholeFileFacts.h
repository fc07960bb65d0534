#pragma once

#include "merge/text/EncodingDetection.h"
#include "merge/text/Utf.h"

#include <QByteArrayView>
#include <QtGlobal>

// The facts of a whole file that telling its encoding asks for beyond its
// sample, each found when first asked, in a pass over its pieces that stops
// as soon as it knows; the file is never held whole.
class WholeFileFacts {
public:
    // Pieces of pieceBytes, at least 64.
    WholeFileFacts(DetectionBytes &bytes, qsizetype pieceBytes);

    // Where the first byte beyond ASCII is; -1 for none.
    qint64 firstNonAscii();
    // Whether a NUL byte is anywhere; asked after firstNonAscii.
    bool containsNul();
    bool isWellFormedUtf8();
    // utf8Census of all of the bytes.
    Utf8Census utf8Census(qsizetype mostIllFormed);
    // In well-formed UTF-8, a byte from E0 on leads a character of three or
    // four bytes.
    bool hasThreeByteCharacter();

private:
    // Hands step the file's pieces in order, each with its offset and
    // whether it is the last; step returns how many bytes it took (the next
    // piece begins after them), or -1 once it knows enough.
    template<class Step> void forEachPiece(Step step);

    DetectionBytes &m_bytes;
    const qsizetype m_piece;
    qint64 m_nonAscii = -1;
    bool m_nulBeforeNonAscii = false;
};
