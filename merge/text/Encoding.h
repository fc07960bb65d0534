#pragma once

#include <QString>
#include <QStringList>

// The six encodings of the encoding box, in the box's order; the position is
// also what the settings file stores.
enum class Encoding { Ansi = 0, Unicode, UnicodeBigEndian, Ascii, Utf8, Utf7 };

// "ANSI", "Unicode", "Unicode big endian", "ASCII", "UTF-8", "UTF-7".
const QStringList &encodingNames();

// Exact match of the box's text against the six names; anything else,
// the empty text included, is "ANSI".
Encoding SelectedEncoding(const QString &boxText);
