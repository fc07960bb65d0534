#pragma once

#include <QString>
#include <QtGlobal>

// The six accessors the program inherited, kept as its settings interface
// for code written against them. The program itself reads and writes through
// a SettingsStore (app/main.cpp gives the window one on SettingsPath); these
// are the same store on SettingsPath, asked afresh at every call, and only
// the settings tests call them. Each call reads or writes the file once and
// closes it again; nothing is cached. No call ever reports a failure to the
// user: a read that fails gives the fixed value named below, a write that
// fails gives false.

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
