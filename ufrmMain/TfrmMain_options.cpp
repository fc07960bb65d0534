#include "ufrmMain/TfrmMain.h"

#include <QCheckBox>
#include <QDir>

QString TfrmMain::defaultOutputFolder()
{
    return QDir::homePath() + QLatin1Char('/');
}

void TfrmMain::LoadOptions() {}
void TfrmMain::chkKeepOnTopClick() {}
void TfrmMain::chkAddFileNameClick() {}
void TfrmMain::chkAddBlankLineClick() {}
void TfrmMain::chkDeleteRepeatClick() {}
void TfrmMain::chkEncodeChange() {}
void TfrmMain::edtOutputFolderChange() {}
void TfrmMain::btnBrowseClick() {}
void TfrmMain::applyStayOnTop(bool) {}
