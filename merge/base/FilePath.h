#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

class QUrl;

// File names on this system are bytes, and not every name is UTF-8 (archives
// made elsewhere bring GBK or Latin-1 names). Paths travel through the program
// as QString all the same, without losing a byte: each byte that is not part
// of well-formed UTF-8 is kept as the lone surrogate U+DC00 + byte
// (U+DC80..U+DCFF), which well-formed UTF-8 can never give.

// The bytes to hand to the system for path: UTF-8, with each lone
// U+DC80..U+DCFF turned back into its byte. Any other lone surrogate (none
// comes from the system) is written as the bytes of U+FFFD.
QByteArray pathBytes(QStringView path);

// The path for bytes the system gave: strict UTF-8, each byte outside a
// well-formed sequence kept as U+DC00 + byte. pathBytes(pathFromBytes(b)) == b
// for every b.
QString pathFromBytes(QByteArrayView bytes);

// path as a person reads it, in the file list, a name line or a message:
// every lone surrogate, the kept bytes included, becomes U+FFFD.
QString displayName(QStringView path);

// path as a line on a terminal names it: displayName, the middle of a path
// longer than 241 characters left out as "…", so that the reason after it
// stays in sight. A name that long is often what failed (longer than a file
// name may be). The window's messages keep the full path.
QString messageName(QStringView path);

// path as the file list shows it: displayName, with each control character
// shown as its picture (LF as U+240A, DEL as U+2421) and U+0085, U+2028 and
// U+2029 as U+2424, so that no name breaks its row or hides a character.
QString listedName(QStringView path);

// A file URL that names exactly the bytes of path, every byte outside the
// URL's unreserved characters percent-encoded.
QUrl fileUrl(QStringView path);

// The local path a file URL names, from its percent-encoded bytes, so that a
// name that is not UTF-8 keeps its bytes; empty for any other URL.
QString pathOfFileUrl(const QUrl &url);
