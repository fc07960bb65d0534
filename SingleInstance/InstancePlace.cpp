#include "SingleInstance/InstancePlace.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The socket's path in folder, when the system can bind it: a path must fit
// in a socket address, its last byte left for the end.
QString socketIn(const QString &folder)
{
    const QString path =
        QDir(folder).filePath(QStringLiteral("txtmerge-") + QString::number(::geteuid()));
    return std::size_t(QFile::encodeName(path).size()) < sizeof(sockaddr_un::sun_path) ? path
                                                                                       : QString();
}

// "txtmerge" in the user's cache folder, made closed to others; empty when it
// cannot be made so.
QString privateCacheFolder()
{
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty() || !QDir().mkpath(cache))
        return {};
    const QString folder = QDir(cache).filePath(QStringLiteral("txtmerge"));
    const QByteArray bytes = QFile::encodeName(folder);
    struct stat entry {};
    if (::mkdir(bytes.constData(), 0700) != 0 && ::lstat(bytes.constData(), &entry) == 0
        && S_ISDIR(entry.st_mode) && entry.st_uid == ::geteuid())
        ::chmod(bytes.constData(), 0700);
    return isPrivateFolder(folder) ? folder : QString();
}

} // namespace

bool isPrivateFolder(const QString &folder)
{
    struct stat entry {};
    if (folder.isEmpty() || ::lstat(QFile::encodeName(folder).constData(), &entry) != 0)
        return false;
    return S_ISDIR(entry.st_mode) && entry.st_uid == ::geteuid()
           && (entry.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

InstancePlace InstancePlace::forUser()
{
    const QString forced = qEnvironmentVariable("TXTMERGE_INSTANCE_NAME");
    if (!forced.isEmpty())
        return {forced, false};
    // Not Qt's runtime folder: without $XDG_RUNTIME_DIR it makes one in the
    // shared temporary folder, where another user may have made it first.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && isPrivateFolder(runtime)) {
        const QString path = socketIn(runtime);
        if (!path.isEmpty())
            return {path, false};
    }
    const QString cache = privateCacheFolder();
    if (!cache.isEmpty()) {
        const QString path = socketIn(cache);
        if (!path.isEmpty())
            return {path, false};
    }
    return {QStringLiteral("txtmerge-") + QString::number(::geteuid()), true};
}
