/*
 * Each of the six free accessors builds a new SettingsStore on the SettingsPath function and
 * forwards its arguments unchanged, so the file's location is worked out again at every call and
 * the store's fixed failure values (empty text, -1, false) come back as they are.
 */
#include "IniHelper/IniHelper.h"

#include "IniHelper/SettingsLocation.h"
#include "IniHelper/SettingsStore.h"

QString ReadIniString(const QString &section, const QString &key, const QString &defaultValue)
{
    // SettingsPath is passed as a function, not called, which selects the std::function
    // constructor rather than the one taking a fixed path.
    return SettingsStore(SettingsPath).readString(section, key, defaultValue);
}

qint32 ReadIniInteger(const QString &section, const QString &key, qint32 defaultValue)
{
    return SettingsStore(SettingsPath).readInteger(section, key, defaultValue);
}

bool ReadIniBool(const QString &section, const QString &key, bool defaultValue)
{
    return SettingsStore(SettingsPath).readBool(section, key, defaultValue);
}

bool WriteIniString(const QString &section, const QString &key, const QString &value)
{
    return SettingsStore(SettingsPath).writeString(section, key, value);
}

bool WriteIniInteger(const QString &section, const QString &key, qint32 value)
{
    return SettingsStore(SettingsPath).writeInteger(section, key, value);
}

bool WriteIniBool(const QString &section, const QString &key, bool value)
{
    return SettingsStore(SettingsPath).writeBool(section, key, value);
}
