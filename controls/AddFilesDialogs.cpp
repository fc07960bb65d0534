#include "controls/AddFilesDialogs.h"

#include <QDateTime>
#include <QFileDialog>
#include <QHeaderView>
#include <QLocale>
#include <QTreeView>

namespace {

// Qt's own chooser sizes its date column for "10/29/81 02:02PM"; a Chinese
// date with its 上午 or 下午 is wider and was cut off.
void widenDateColumn(QFileDialog &dialog)
{
    auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!view)
        return;
    const QString widest =
        QLocale().toString(QDateTime(QDate(2000, 12, 28), QTime(23, 58)), QLocale::ShortFormat);
    const int wanted = view->fontMetrics().horizontalAdvance(widest + QStringLiteral("MM"));
    view->header()->resizeSection(3, std::max(view->header()->sectionSize(3), wanted));
}

// The chooser as the static getters of QFileDialog make it, with the date
// column wide enough; false when cancelled.
bool choose(QFileDialog &dialog)
{
    widenDateColumn(dialog);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

QStringList ChooseTextFiles(QWidget *owner)
{
    QFileDialog dialog(owner, QStringLiteral("添加文件"), QString(),
                       QStringLiteral("文本文件 (*.txt *.rtf);;所有文件 (*)"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    // Read-only: the dialog picks files, it renames and deletes none.
    dialog.setOption(QFileDialog::ReadOnly);
    return choose(dialog) ? dialog.selectedFiles() : QStringList();
}

QString ChooseFolderToAdd(QWidget *owner, const QString &caption)
{
    QFileDialog dialog(owner, caption);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::ReadOnly);
    return choose(dialog) ? dialog.selectedFiles().value(0) : QString();
}
