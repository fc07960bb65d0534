#pragma once

#include <QByteArrayView>

#include <functional>

// How an encoding lays out its code units, for encodings in which CR, LF and
// NUL are each one code unit that never occurs inside another character.
enum class UnitLayout { Byte, Utf16Le, Utf16Be };

// Gives sink, piece by piece, the bytes that decoding text, splitting it into
// lines (splitIntoLines) and writing every line followed by CR LF in the same
// encoding would give, without decoding anything. Only for text that the
// encoding turns into characters and back into the very same bytes. Text that
// already ends every line with CR LF and holds no NUL comes out as one piece,
// a slice of text itself. For the UTF-16 layouts text must hold whole units.
void forEachCrLfPiece(QByteArrayView text, UnitLayout layout,
                      const std::function<void(QByteArrayView)> &sink);

// True when the pieces would be text itself: every line ends with CR LF
// (the last one too) and there is no NUL. An empty text is clean.
bool isCrLfClean(QByteArrayView text, UnitLayout layout);

// The ways of finding the line breaks, each with the same pieces; the one
// above is the fastest this processor supports.
enum class BreakScan { Scalar, Sse2, Avx2, Avx512 };
bool isSupported(BreakScan scan);
void forEachCrLfPiece(QByteArrayView text, UnitLayout layout, BreakScan scan,
                      const std::function<void(QByteArrayView)> &sink);
bool isCrLfClean(QByteArrayView text, UnitLayout layout, BreakScan scan);

// Gives the position of the first CR, LF or NUL among the size UTF-16 units
// at chars from position on, or size when there is none. Asked for once per
// text, so that the way is not chosen again for each line.
using BreakFinder = qsizetype (*)(const char16_t *chars, qsizetype position, qsizetype size);
// The fastest way, or the way given.
BreakFinder breakFinder();
BreakFinder breakFinder(BreakScan scan);
