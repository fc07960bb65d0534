#include "ufrmMain/TfrmMain.h"

TfrmMain::TfrmMain(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Yovask txt 文本文件快速合并工具 V3.0"));
}
