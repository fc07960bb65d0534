/*
 * Builds LastFolder's default from the current home path with a "/" appended.
 */
#include "IniHelper/SettingsKeys.h"

#include <QDir>

QString SettingsKeys::defaultOutputFolder()
{
    return QDir::homePath() + u'/';
}
