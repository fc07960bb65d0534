#pragma once

#include "IniHelper/SettingsStore.h"

#include <QString>
#include <QTemporaryDir>

// A settings file of the test's own, in a folder removed with it, so that
// windows of different tests never share their options and may run side by
// side. The file does not exist until the window writes it.
struct OwnSettings {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Config.ini"));

    SettingsStore store() const { return SettingsStore(path); }
};
