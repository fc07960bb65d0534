#pragma once

#include <QByteArrayView>

#include <optional>

// Telling UTF-16 without a byte-order mark by its units: read in the wrong
// order, or when the bytes are no UTF-16 at all, they are seldom text. Each
// answers true for big-endian, false for little-endian, nothing for no UTF-16.

// UTF-16 text with zero bytes: one in each ASCII character, and now and then
// one in a CJK character (U+4E00), on the other side.
std::optional<bool> utf16ByZeros(QByteArrayView sample);

// UTF-16 of Chinese text without a single ASCII character, so without zero
// bytes: nearly all of its units are CJK characters and punctuation.
std::optional<bool> cjkUtf16Order(QByteArrayView sample);

// False when the units cannot be text in that order: an unpaired surrogate,
// a non-character, a control other than tab and line breaks.
bool couldBeUtf16Text(QByteArrayView bytes, bool bigEndian);
