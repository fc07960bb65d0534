#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Asks the user for files to list with the desktop's file dialog, modal to
// owner: several at once, text files (.txt, .rtf) shown first, all files on
// request. Returns their paths, none when cancelled.
QStringList ChooseTextFiles(QWidget *owner);

// Asks the user for a folder whose files to list, modal to owner, with caption
// as the dialog's title: folders only, no making of new folders. Returns the
// folder's path, or an empty text when cancelled.
QString ChooseFolderToAdd(QWidget *owner, const QString &caption);
