#pragma once

#include <QByteArrayView>

// True when bytes are well-formed UTF-8 as the Unicode standard defines it: no
// overlong form, no encoded surrogate, nothing above U+10FFFF, no cut-off
// sequence and no byte that cannot occur. Runs of ASCII go 16 bytes at a time.
bool isWellFormedUtf8(QByteArrayView bytes);
