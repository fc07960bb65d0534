#pragma once

#include <QString>
#include <QStringList>

// The six encodings, in the order a list of them shows; the position is
// also what the settings file stores.
enum class Encoding { Ansi = 0, Unicode, UnicodeBigEndian, Ascii, Utf8, Utf7 };

// "ANSI", "Unicode", "Unicode big endian", "ASCII", "UTF-8", "UTF-7".
const QStringList &encodingNames();

// Exact match of a text against the six names; anything else,
// the empty text included, is "ANSI".
Encoding SelectedEncoding(const QString &text);
