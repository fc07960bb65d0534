#pragma once

#include <QString>
#include <QStringList>

class NaturalOrder;

// The files in folder that the file list would take (a kind of ".TXT" or
// ".RTF" in any letter case), as full paths with the exact bytes of their
// names, ordered by order. With subfolders, each folder's own files come
// before those of its subfolders, which follow one by one in the order of
// their names. Hidden entries (names starting with ".") are left out, as file
// managers hide them, and links to folders are not followed, so that no
// folder is walked twice. A folder that cannot be read adds nothing.
QStringList textFilesInFolder(const QString &folder, bool withSubfolders,
                              const NaturalOrder &order);
