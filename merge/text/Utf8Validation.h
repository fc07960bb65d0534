#pragma once

#include <QByteArrayView>

// True when bytes are well-formed UTF-8 as the Unicode standard defines it: no
// overlong form, no encoded surrogate, nothing above U+10FFFF, no cut-off
// sequence and no byte that cannot occur. Checks 64, 32 or 16 bytes at a time
// where the processor can.
bool isWellFormedUtf8(QByteArrayView bytes);

// The ways of checking, each with the same verdicts; the one above is the
// fastest this processor supports.
enum class Utf8Check { Scalar, Ssse3, Avx2, Avx512 };
bool isSupported(Utf8Check check);
bool isWellFormedUtf8(QByteArrayView bytes, Utf8Check check);
