#pragma once

#include <QByteArray>
#include <QString>

// Where the program's settings file lives: "Config.ini" beside the
// executable, or in the user's configuration folder where the program is
// installed. The window's SettingsStore asks SettingsPath at every call, so a
// file or a folder that appears between two calls is seen at the next.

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
