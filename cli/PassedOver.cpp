/*
 * Sorts a path that isFileToMerge turns down into missing, folder or some other kind of file,
 * using stat on the path's bytes.
 */
#include "cli/PassedOver.h"

#include "merge/base/Exceptions.h"
#include "merge/base/FilePath.h"
#include "merge/disk/FileReading.h"

#include <sys/stat.h>

std::optional<PassedOver> whyPassedOver(const QString &path)
{
    try {
        if (isFileToMerge(path))
            return std::nullopt;
    } catch (const Exception &) {
        return std::nullopt;
    }
    struct stat info {};
    const QByteArray name = pathBytes(path);
    // An empty name, or one holding a NUL byte, cannot be passed to stat whole, so it counts as
    // missing.
    if (name.isEmpty() || name.contains('\0') || ::stat(name.constData(), &info) != 0)
        return PassedOver::Missing;
    return S_ISDIR(info.st_mode) ? PassedOver::Folder : PassedOver::NotRegularFile;
}
