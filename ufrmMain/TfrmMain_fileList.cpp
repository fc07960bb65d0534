// Empty stand-ins for the file list's handlers, so that the window links
// until the file list itself is in place.
#include "ufrmMain/TfrmMain.h"

void TfrmMain::WMDropFiles(const QList<QUrl> &) {}
void TfrmMain::dragEnterEvent(QDragEnterEvent *) {}
void TfrmMain::dragMoveEvent(QDragMoveEvent *) {}
void TfrmMain::dropEvent(QDropEvent *) {}
void TfrmMain::InitGridHeader() {}
void TfrmMain::sgGetAlignment(int, int, Qt::Alignment &, Qt::Alignment &) const {}
void TfrmMain::miDeleteClick() {}
void TfrmMain::miCleanClick() {}
void TfrmMain::sgDblClick() {}
