#include "ufrmMain/TfrmMain.h"

#include <QApplication>

void TfrmMain::takeHandedFiles(const QList<QUrl> &items)
{
    // Not showNormal(): a maximized window stays maximized.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    // A dialog the window waits for comes forward instead: the window raised
    // over it would hide it while taking no clicks.
    QWidget *front = QApplication::activeModalWidget();
    if (!front)
        front = this;
    front->raise();
    front->activateWindow();
    if (!items.isEmpty())
        WMDropFiles(items);
}
