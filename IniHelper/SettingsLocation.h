#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The program's settings, kept in "Config.ini" beside the executable, or in
// the user's configuration folder where the program is installed. Each call
// finds the file afresh, reads or writes it once and closes it again;
// nothing is cached. No call ever reports a failure to the user: a read that
// fails gives the fixed value named below, a write that fails gives false.

// SettingsPathFor for the running executable's folder and this process's
// XDG_CONFIG_HOME and HOME (the account's home folder when HOME is unset);
// empty when the executable's location cannot be found.
QString SettingsPath();

// Where the settings of a program in exeFolder live, given the values of
// XDG_CONFIG_HOME and HOME:
// 1. exeFolder + "/Config.ini" when that file exists or when we may create
//    files in exeFolder, unless exeFolder is named "bin";
// 2. else "txtmerge/Config.ini" in xdgConfigHome when that is an absolute
//    path, else in home + "/.config" when home is one;
// 3. else exeFolder + "/Config.ini", where writes will be refused.
// Looks at the disk, never changes it.
QString SettingsPathFor(const QString &exeFolder, const QByteArray &xdgConfigHome,
                        const QByteArray &home);

// Creates the folders of settingsPath that are missing, each readable by
// its owner alone. False when one of them cannot be made. Writes make the
// configuration folder this way; reads never make anything.
bool MakeSettingsFolder(const QString &settingsPath);

// The folder part of executablePath (up to its last "/") followed by
// "Config.ini".
QString SettingsPathBeside(const QString &executablePath);

// The six accessors: a SettingsStore on SettingsPath, which each call asks
// afresh, with its contracts.
//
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
