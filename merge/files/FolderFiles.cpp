/*
 * Lists the mergeable files under a folder: entriesOf reads one folder's entries once into files
 * and subfolders, and collect sorts each list by natural order, appends that folder's files and
 * then recurses into its subfolders, depth first.
 */
#include "merge/files/FolderFiles.h"

#include "merge/base/FilePath.h"
#include "merge/files/FileList.h"
#include "merge/files/NaturalOrder.h"

#include <QByteArray>

#include <algorithm>

#include <dirent.h>
#include <sys/stat.h>

namespace {

struct Entries {
    QStringList files;
    QStringList folders;
};

// One pass over the folder's entries; the rest of the walk holds no folder open.
Entries entriesOf(const QString &folder)
{
    Entries entries;
    // The prefix always ends in "/", so "docs" and "docs/" both yield paths like "docs/a.txt".
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    const QByteArray prefixBytes = pathBytes(prefix);
    DIR *listing = ::opendir(prefixBytes.constData());
    if (!listing)
        return entries;
    while (const dirent *entry = ::readdir(listing)) {
        // This skips ".", ".." and hidden names alike, so the walk never climbs back to a parent.
        if (entry->d_name[0] == '.')
            continue;
        const QString name = pathFromBytes(entry->d_name);
        const QByteArray bytes = prefixBytes + entry->d_name;
        struct stat target {};
        struct stat link {};
        // lstat reports a symbolic link as itself, so a link to a folder is never walked; stat
        // then follows a link and keeps the entry only when its target is a regular file.
        if (::lstat(bytes.constData(), &link) != 0)
            continue;
        if (S_ISDIR(link.st_mode))
            entries.folders.append(prefix + name);
        else if (IsMergeableKind(FileKind(name)) && ::stat(bytes.constData(), &target) == 0
                 && S_ISREG(target.st_mode))
            entries.files.append(prefix + name);
    }
    ::closedir(listing);
    return entries;
}

void collect(const QString &folder, bool withSubfolders, const NaturalOrder &order,
             QStringList &out)
{
    Entries entries = entriesOf(folder);
    sortByFileName(entries.files, order);
    out.append(entries.files);
    if (!withSubfolders)
        return;
    sortByFileName(entries.folders, order);
    for (const QString &subfolder : std::as_const(entries.folders))
        collect(subfolder, true, order, out);
}

} // namespace

QStringList textFilesInFolder(const QString &folder, bool withSubfolders, const NaturalOrder &order)
{
    QStringList files;
    if (!folder.isEmpty())
        collect(folder, withSubfolders, order, files);
    return files;
}
