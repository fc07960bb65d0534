#pragma once

#include <QByteArrayView>

// What text in Western languages looks like in its bytes, beside Chinese,
// Japanese or Korean text in a double-byte code page.

// Western text: its letters beyond ASCII stand inside words of ASCII ones,
// one at a word's edge or two between letters ("été", "Detrás", "Größe"), in
// Windows-1252, or in UTF-8 (utf8) as letters of two bytes led by C3 to C5
// (U+00C0 to U+017F). Chinese, Japanese or Korean text has runs of whole
// double-byte characters, seldom inside a word.
bool looksWestern(QByteArrayView bytes, bool utf8);

// Whether the two-byte characters of well-formed UTF-8 are all letters of
// one script (Latin, Greek, Cyrillic, Hebrew, Arabic). GBK read as UTF-8
// mixes them: 小说 (D0A1 CBB5) is a Cyrillic letter and a modifier.
bool isOneScript(QByteArrayView utf8);
