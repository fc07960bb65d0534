/*
 * Splits paths at their last "/" into rows and joins them back; listedFileFor adds the size text
 * of the directory entry.
 */
#include "merge/files/FileRow.h"

#include "merge/base/FilePath.h"
#include "merge/files/FileList.h"

#include <QLocale>

#include <utility>

FileRow::FileRow(QString folder, QString fileName)
    : folder(std::move(folder))
    , fileName(std::move(fileName))
{
}

QString FileRow::path() const
{
    return folder + fileName;
}

QString FileRow::displayName() const
{
    return ::displayName(fileName);
}

FileRow fileRowFor(const QString &path)
{
    // With no "/", lastIndexOf gives -1 and folderLength 0, so "a.txt" becomes folder "" and name
    // "a.txt"; "d/a.txt" gives 2, folder "d/".
    const qsizetype folderLength = path.lastIndexOf(u'/') + 1;
    return FileRow(path.left(folderLength), path.mid(folderLength));
}

ListedFile listedFileFor(const QString &path, const QLocale &locale)
{
    return {fileRowFor(path), SizeText(FileSizeByName(path), locale)};
}
