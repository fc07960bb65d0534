/*
 * Chooses where the settings file lives and prepares its folder. SettingsPath gathers the
 * executable's folder, XDG_CONFIG_HOME and a home folder, and SettingsPathFor then picks between
 * the file beside the executable and one under the configuration folder, looking at the disk only
 * to test for an existing file and for write access. MakeSettingsFolder is the only function here
 * that changes the disk. SettingsPathBeside only joins a folder part to the file name.
 */
#include "IniHelper/SettingsLocation.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

const QString &iniFileName()
{
    static const QString name = QStringLiteral("Config.ini");
    return name;
}

// A folder named "bin" holds an installed program among many others: a
// "Config.ini" there would belong to none of them in particular, and the
// system's program folders are no place for a user's options even where
// root may write them.
bool isProgramsFolder(const QString &folder)
{
    // Matches a folder whose last component is "bin", such as "/usr/bin", but not "/usr/bin/" or
    // "/opt/robin".
    return folder.endsWith(QLatin1String("/bin"));
}

bool mayCreateFilesIn(const QString &folder)
{
    // Both write and search permission are needed to create a file in the folder; access() checks
    // them for the real user and group IDs.
    return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

// An absolute path ending in "/", or an empty text: the XDG rules ignore a
// relative one.
QString absoluteFolder(const QByteArray &value)
{
    if (!value.startsWith('/'))
        return QString();
    QString folder = QFile::decodeName(value);
    // Repeated trailing slashes shrink to one, so "/home/u//" becomes "/home/u/", and "/home/u"
    // gains its slash below.
    while (folder.endsWith(QLatin1String("//")))
        folder.chop(1);
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

QByteArray homeFolder()
{
    const QByteArray home = qgetenv("HOME");
    // An empty HOME counts as unset and falls back to the password entry of the effective user.
    if (!home.isEmpty())
        return home;
    const passwd *account = ::getpwuid(::geteuid());
    return account && account->pw_dir ? QByteArray(account->pw_dir) : QByteArray();
}

} // namespace

QString SettingsPathFor(const QString &exeFolder, const QByteArray &xdgConfigHome,
                        const QByteArray &home)
{
    const QString beside = exeFolder + u'/' + iniFileName();
    if (!isProgramsFolder(exeFolder)) {
        // An existing file beside the executable is used even when the folder itself is not
        // writable.
        if (QFileInfo::exists(beside) || mayCreateFilesIn(exeFolder))
            return beside;
    }
    QString configHome = absoluteFolder(xdgConfigHome);
    if (configHome.isEmpty()) {
        const QString homeBase = absoluteFolder(home);
        // Neither value is absolute, so the path beside the executable is returned even though it
        // may not be writable.
        if (homeBase.isEmpty())
            return beside;
        configHome = homeBase + QStringLiteral(".config/");
    }
    return configHome + QStringLiteral("txtmerge/") + iniFileName();
}

bool MakeSettingsFolder(const QString &settingsPath)
{
    QStringList missing;
    // Walks up from the file's folder, putting each missing ancestor in front so that parents are
    // made before children; for "/a/b/Config.ini" with only "/a" missing it collects "/a" and then
    // "/a/b", and the empty folder part above "/a" ends the walk.
    for (QString folder = settingsPath.left(settingsPath.lastIndexOf(u'/'));
         !folder.isEmpty() && !QFileInfo::exists(folder);
         folder = folder.left(folder.lastIndexOf(u'/')))
        missing.prepend(folder);
    for (const QString &folder : std::as_const(missing))
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
            return false;
    return true;
}

QString SettingsPathBeside(const QString &executablePath)
{
    // With no "/" in the path, lastIndexOf gives -1, the left part is empty, and the result is
    // just "Config.ini".
    return executablePath.left(executablePath.lastIndexOf(u'/') + 1) + iniFileName();
}

QString SettingsPath()
{
    QString folder;
    // applicationDirPath needs a QCoreApplication; without one, or when it gives nothing, the
    // /proc/self/exe link is read instead.
    if (QCoreApplication::instance())
        folder = QCoreApplication::applicationDirPath();
    if (folder.isEmpty()) {
        const QString executable = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
        if (executable.isEmpty())
            return QString();
        folder = executable.left(executable.lastIndexOf(u'/'));
    }
    return SettingsPathFor(folder, qgetenv("XDG_CONFIG_HOME"), homeFolder());
}
