#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Hand-written conversions for the Unicode codecs, the ones big files use.

// Well-formed UTF-8 as the Unicode standard defines it, or the empty text
// (with ok false) at the first overlong form, encoded surrogate, value above
// U+10FFFF, cut-off sequence or impossible byte.
QString decodeStrictUtf8(QByteArrayView bytes, bool *ok = nullptr);

// Appends text as UTF-8. A high surrogate at the end of text is held in
// pendingHigh for the next piece; an unpaired surrogate becomes U+FFFD.
// Call finishUtf8 after the last piece.
void appendUtf8(QStringView text, QByteArray &out, char16_t &pendingHigh);
void finishUtf8(QByteArray &out, char16_t &pendingHigh);

// Every two bytes are one code unit, unchecked; an odd last byte is dropped.
QString decodeUtf16(QByteArrayView bytes, bool bigEndian);
void appendUtf16(QStringView text, QByteArray &out, bool bigEndian);
