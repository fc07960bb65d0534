#pragma once

#include <QString>

class QLocale;
class QUrl;

// What the file list asks of a file before it lists it: its kind, its local
// path and its size as the list shows it. Paths use "/" whatever the platform,
// as Qt's file names do.

// The last four characters of a file name (all of a shorter one), Latin letters in capitals.
QString FileKind(const QString &name);

// Whether a file of that kind can be merged: ".TXT" or ".RTF".
bool IsMergeableKind(const QString &kind);

// The local path of a dropped item, with the exact bytes of its name (see
// pathOfFileUrl), without a trailing separator that a file manager may put
// after a folder; empty when the item is not a local file.
QString DroppedLocalPath(const QUrl &item);

// The size in bytes from the file's directory entry, without opening it; -1 for a
// folder or a path where nothing is found.
qint64 FileSizeByName(const QString &path);

// The size in KB, rounded to the nearest hundredth (halves away from zero), with two
// decimals, the locale's decimal symbol, no group separators and " KB" appended.
QString SizeText(qint64 size, const QLocale &locale);
