#include "ufrmMain/TfrmMain.h"

void TfrmMain::takeHandedFiles(const QList<QUrl> &items)
{
    // Not showNormal(): a maximized window stays maximized.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
    if (!items.isEmpty())
        WMDropFiles(items);
}
