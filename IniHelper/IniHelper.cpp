#include "IniHelper/IniHelper.h"

#include "IniHelper/IniFile.h"

#include <QCoreApplication>
#include <QFile>

namespace {

const QString &iniFileName()
{
    static const QString name = QStringLiteral("Config.ini");
    return name;
}

// Runs one operation on the settings file; any failure, a path that cannot
// be found or memory running out, gives the accessor's fixed value.
template<typename Result, typename Operation>
Result onSettingsFile(Result failureValue, Operation operation) noexcept
{
    try {
        const QString path = SettingsPath();
        if (path.isEmpty())
            return failureValue;
        return operation(IniFile(path));
    } catch (...) {
        return failureValue;
    }
}

} // namespace

QString SettingsPathBeside(const QString &executablePath)
{
    return executablePath.left(executablePath.lastIndexOf(u'/') + 1) + iniFileName();
}

QString SettingsPath()
{
    if (QCoreApplication::instance()) {
        const QString folder = QCoreApplication::applicationDirPath();
        if (!folder.isEmpty())
            return folder + u'/' + iniFileName();
    }
    const QString executable = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    return executable.isEmpty() ? QString() : SettingsPathBeside(executable);
}

QString ReadIniString(const QString &section, const QString &key, const QString &defaultValue)
{
    return onSettingsFile(QString(), [&](const IniFile &file) {
        return file.readString(section, key, defaultValue);
    });
}

qint32 ReadIniInteger(const QString &section, const QString &key, qint32 defaultValue)
{
    return onSettingsFile(qint32(-1), [&](const IniFile &file) {
        return file.readInteger(section, key, defaultValue);
    });
}

bool ReadIniBool(const QString &section, const QString &key, bool defaultValue)
{
    return onSettingsFile(
        false, [&](const IniFile &file) { return file.readBool(section, key, defaultValue); });
}

bool WriteIniString(const QString &section, const QString &key, const QString &value)
{
    return onSettingsFile(
        false, [&](const IniFile &file) { return file.writeString(section, key, value); });
}

bool WriteIniInteger(const QString &section, const QString &key, qint32 value)
{
    return onSettingsFile(
        false, [&](const IniFile &file) { return file.writeInteger(section, key, value); });
}

bool WriteIniBool(const QString &section, const QString &key, bool value)
{
    return onSettingsFile(false,
                          [&](const IniFile &file) { return file.writeBool(section, key, value); });
}
