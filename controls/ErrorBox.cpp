/*
 * Blocks until the box is dismissed; with no active window, the box has no parent.
 */
#include "controls/ErrorBox.h"

#include <QApplication>
#include <QMessageBox>

void ShowErrorBox(const QString &text)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("错误"), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}
