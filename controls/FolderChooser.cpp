#include "controls/FolderChooser.h"

#include <QFileDialog>

QString ChooseFolder(QWidget *owner)
{
    return QFileDialog::getExistingDirectory(owner, QStringLiteral("Select a directory"), QString(),
                                             QFileDialog::ShowDirsOnly);
}
