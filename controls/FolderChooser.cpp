#include "controls/FolderChooser.h"

#include <QFileDialog>

QString ChooseFolder(QWidget *owner)
{
    // Read-only: the chooser picks a folder, it makes, renames and deletes none.
    return QFileDialog::getExistingDirectory(owner, QStringLiteral("Select a directory"), QString(),
                                             QFileDialog::ShowDirsOnly | QFileDialog::ReadOnly);
}
