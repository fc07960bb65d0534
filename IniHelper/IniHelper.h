#pragma once

#include <QString>
#include <QtGlobal>

// The program's settings, kept in "Config.ini" beside the executable. Each
// call finds the file afresh, reads or writes it once and closes it again;
// nothing is cached. No call ever reports a failure to the user: a read that
// fails gives the fixed value named below, a write that fails gives false.

// The executable's folder followed by "Config.ini"; empty when the
// executable's location cannot be found.
QString SettingsPath();

// The folder part of executablePath (up to its last "/") followed by
// "Config.ini".
QString SettingsPathBeside(const QString &executablePath);

// The stored text, or defaultValue; an empty text after a failure.
QString ReadIniString(const QString &section, const QString &key, const QString &defaultValue);
// The stored number, or defaultValue; -1 after a failure.
qint32 ReadIniInteger(const QString &section, const QString &key, qint32 defaultValue);
// True for a stored number other than 0, false for 0, else defaultValue;
// false after a failure.
bool ReadIniBool(const QString &section, const QString &key, bool defaultValue);

// True once the value is stored.
bool WriteIniString(const QString &section, const QString &key, const QString &value);
// Stored as decimal text, "-" in front of a negative number.
bool WriteIniInteger(const QString &section, const QString &key, qint32 value);
// Stored as "1" or "0".
bool WriteIniBool(const QString &section, const QString &key, bool value);
