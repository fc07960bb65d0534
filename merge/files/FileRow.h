#pragma once

#include <QString>
#include <QtCore/qtypeinfo.h>

class QLocale;

// One listed file as a merge takes it: the folder up to and including its
// last "/" and the name after it. Folder and name keep the exact bytes of the
// path (the escaped form of merge/FilePath.h), so that path() opens the very
// file that was listed. A list of a million rows costs little more than its
// names: rows of one folder share its string.
struct FileRow {
    FileRow() = default;
    FileRow(QString folder, QString fileName);

    // Folder directly followed by the name: the one place a row's path is
    // built, for the merge, the list's double-click and the command line alike.
    QString path() const;
    // The name as the list shows it: bytes that are not UTF-8 as U+FFFD.
    QString displayName() const;

    QString folder;
    QString fileName;
};

// Two QStrings, which may move by their bytes: a list of rows then grows in
// place, not by a copy beside the old block.
Q_DECLARE_TYPEINFO(FileRow, Q_RELOCATABLE_TYPE);

// A file as the window lists it: its row and the size text taken when it was
// listed, which only the list shows.
struct ListedFile {
    FileRow row;
    QString sizeText;
};

// The path taken apart at its last "/", without a look at the disk.
// fileRowFor(p).path() == p for every p.
FileRow fileRowFor(const QString &path);

// The same with the size text of the file's directory entry, as the list shows
// it in locale (FileSizeByName, SizeText); a folder or a missing file gets the
// text of -1 bytes.
ListedFile listedFileFor(const QString &path, const QLocale &locale);
