#include "controls/AddFilesDialogs.h"

#include <QFileDialog>

QStringList ChooseTextFiles(QWidget *owner)
{
    // Read-only: the dialog picks files, it renames and deletes none.
    return QFileDialog::getOpenFileNames(owner, QStringLiteral("添加文件"), QString(),
                                         QStringLiteral("文本文件 (*.txt *.rtf);;所有文件 (*)"),
                                         nullptr, QFileDialog::ReadOnly);
}

QString ChooseFolderToAdd(QWidget *owner, const QString &caption)
{
    return QFileDialog::getExistingDirectory(owner, caption, QString(),
                                             QFileDialog::ShowDirsOnly | QFileDialog::ReadOnly);
}
