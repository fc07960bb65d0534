#pragma once

#include <QString>

class QWidget;

// Asks the user for a folder with the desktop's folder dialog, modal to
// owner: caption "Select a directory", folders only, nothing preselected,
// no making of new folders.
// Returns the chosen folder's path, or an empty text when cancelled.
QString ChooseFolder(QWidget *owner);
