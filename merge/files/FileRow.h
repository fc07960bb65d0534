#pragma once

#include <QString>
#include <QtCore/qtypeinfo.h>

class QLocale;

// One listed file as the file list holds it: the folder up to and including
// its last "/", the name after it and the size text taken when it was listed.
// Folder and name keep the exact bytes of the path (the escaped form of
// merge/FilePath.h), so that path() opens the very file that was listed.
struct FileRow {
    FileRow() = default;
    FileRow(QString folder, QString fileName, QString sizeText = QString());

    // Folder directly followed by the name: the one place a row's path is
    // built, for the merge, the list's double-click and the command line alike.
    QString path() const;
    // The name as the list shows it: bytes that are not UTF-8 as U+FFFD.
    QString displayName() const;

    QString folder;
    QString fileName;
    QString sizeText;
};

// Three QStrings, which may move by their bytes: a list of rows then grows
// in place, not by a copy beside the old block.
Q_DECLARE_TYPEINFO(FileRow, Q_RELOCATABLE_TYPE);

// The path taken apart at its last "/", without a look at the disk; the size
// text stays empty. fileRowFor(p).path() == p for every p.
FileRow fileRowFor(const QString &path);

// The same with the size text of the file's directory entry, as the list shows
// it in locale (FileSizeByName, SizeText); a folder or a missing file gets the
// text of -1 bytes.
FileRow fileRowFor(const QString &path, const QLocale &locale);
