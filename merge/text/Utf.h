#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Hand-written conversions for the Unicode codecs, the ones big files use.

// UTF-8 as text. Well-formed UTF-8 as the Unicode standard defines it comes
// out exactly; in the rest, each maximal ill-formed subpart (an overlong
// form, an encoded surrogate, a value above U+10FFFF, a cut-off sequence, an
// impossible byte) becomes one U+FFFD, and invalidBytes, when given, counts
// the bytes so replaced. Never fails and never drops the text.
QString decodeUtf8(QByteArrayView bytes, qsizetype *invalidBytes = nullptr);

// How bytes are made as UTF-8: its well-formed sequences of more than one
// byte, those of three or four among them, and its maximal ill-formed
// subparts other than a sequence cut by the end of bytes (cutAtEnd). Stops
// counting, with more than mostIllFormed, at the first subpart past that.
struct Utf8Census {
    qsizetype multiByte = 0;
    qsizetype threeOrFourBytes = 0;
    qsizetype illFormed = 0;
    bool cutAtEnd = false;
};
Utf8Census utf8Census(QByteArrayView bytes, qsizetype mostIllFormed);
// Adds to census what bytes, a piece of a longer text, show, and returns how
// many of them it took: all but a sequence that the piece's end may cut,
// which the next piece is to begin with (the census of the whole text is
// that of its pieces so handed over, the last of them to utf8Census).
qsizetype addToUtf8Census(Utf8Census &census, QByteArrayView bytes, qsizetype mostIllFormed);

// Where a UTF-8 sequence that the end of bytes cuts begins: at a lead byte
// among the last three whose sequence is longer than what follows it; the
// size of bytes when none is cut. Everything before it is whole sequences
// or bytes that no later byte can make whole.
qsizetype utf8CutAt(QByteArrayView bytes);

// Appends text as UTF-8. A high surrogate at the end of text is held in
// pendingHigh for the next piece; an unpaired surrogate becomes U+FFFD.
// Call finishUtf8 after the last piece.
void appendUtf8(QStringView text, QByteArray &out, char16_t &pendingHigh);
void finishUtf8(QByteArray &out, char16_t &pendingHigh);

// Every two bytes are one code unit, unchecked; an odd last byte is dropped.
QString decodeUtf16(QByteArrayView bytes, bool bigEndian);
void appendUtf16(QStringView text, QByteArray &out, bool bigEndian);
