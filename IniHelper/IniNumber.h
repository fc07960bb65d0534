#pragma once

#include <QString>
#include <QtGlobal>

// The settings file's reading of a number: decimal with an optional sign, or
// hexadecimal after "$", "x", "X", "0x" or "0X" taken as a 32-bit pattern.
// Leading spaces are skipped; anything that is not such a number in full,
// the empty text included, gives defaultValue.
qint32 IniTextToInteger(QStringView text, qint32 defaultValue);
