/*
 * Implements SettingsStore by running every accessor through onSettingsFile, which asks the stored
 * path function once per call, opens an IniFile on that path, and turns an empty path or any
 * exception into the accessor's fixed failure value. Each write first creates the missing folders
 * of the path and writes only if that succeeds, so a folder that cannot be made gives false
 * without touching any file. The SettingKey overloads turn the key's section and name views into
 * strings and, for reads, call its default function each time.
 */
#include "IniHelper/SettingsStore.h"

#include "IniHelper/IniFile.h"
#include "IniHelper/SettingsLocation.h"

#include <utility>

namespace {

// Runs one operation on the settings file; any failure, a path that cannot
// be found or memory running out, gives the accessor's fixed value.
template<typename Result, typename Operation>
Result onSettingsFile(const std::function<QString()> &findPath, Result failureValue,
                      Operation operation) noexcept
{
    try {
        // findPath is called inside the try, so a throwing one fails the call like any other
        // error.
        const QString path = findPath();
        if (path.isEmpty())
            return failureValue;
        // The IniFile is a temporary that exists only for this one operation; nothing is kept
        // between calls.
        return operation(IniFile(path));
    } catch (...) {
        return failureValue;
    }
}

} // namespace

SettingsStore::SettingsStore(const QString &path)
    : m_findPath([path] { return path; })
{
}

SettingsStore::SettingsStore(std::function<QString()> findPath)
    : m_findPath(std::move(findPath))
{
}

QString SettingsStore::readString(const QString &section, const QString &key,
                                  const QString &defaultValue) const
{
    return onSettingsFile(m_findPath, QString(), [&](const IniFile &file) {
        return file.readString(section, key, defaultValue);
    });
}

qint32 SettingsStore::readInteger(const QString &section, const QString &key,
                                  qint32 defaultValue) const
{
    return onSettingsFile(m_findPath, qint32(-1), [&](const IniFile &file) {
        return file.readInteger(section, key, defaultValue);
    });
}

bool SettingsStore::readBool(const QString &section, const QString &key, bool defaultValue) const
{
    return onSettingsFile(m_findPath, false, [&](const IniFile &file) {
        return file.readBool(section, key, defaultValue);
    });
}

bool SettingsStore::writeString(const QString &section, const QString &key,
                                const QString &value) const
{
    return onSettingsFile(m_findPath, false, [&](const IniFile &file) {
        // The && stops before the write when MakeSettingsFolder fails.
        return MakeSettingsFolder(file.path()) && file.writeString(section, key, value);
    });
}

bool SettingsStore::writeInteger(const QString &section, const QString &key, qint32 value) const
{
    return onSettingsFile(m_findPath, false, [&](const IniFile &file) {
        return MakeSettingsFolder(file.path()) && file.writeInteger(section, key, value);
    });
}

bool SettingsStore::writeBool(const QString &section, const QString &key, bool value) const
{
    return onSettingsFile(m_findPath, false, [&](const IniFile &file) {
        return MakeSettingsFolder(file.path()) && file.writeBool(section, key, value);
    });
}

QString SettingsStore::read(const SettingKey<QString> &key) const
{
    // defaultValue() runs at every read, so a default such as LastFolder's follows the home folder
    // at that moment.
    return readString(key.section.toString(), key.name.toString(), key.defaultValue());
}

qint32 SettingsStore::read(const SettingKey<qint32> &key) const
{
    return readInteger(key.section.toString(), key.name.toString(), key.defaultValue());
}

bool SettingsStore::read(const SettingKey<bool> &key) const
{
    return readBool(key.section.toString(), key.name.toString(), key.defaultValue());
}

bool SettingsStore::write(const SettingKey<QString> &key, const QString &value) const
{
    return writeString(key.section.toString(), key.name.toString(), value);
}

bool SettingsStore::write(const SettingKey<qint32> &key, qint32 value) const
{
    return writeInteger(key.section.toString(), key.name.toString(), value);
}

bool SettingsStore::write(const SettingKey<bool> &key, bool value) const
{
    return writeBool(key.section.toString(), key.name.toString(), value);
}

QString SettingsStore::path() const
{
    try {
        // An empty m_findPath is tested here; in the accessors it would throw
        // std::bad_function_call, which onSettingsFile catches.
        return m_findPath ? m_findPath() : QString();
    } catch (...) {
        return {};
    }
}
