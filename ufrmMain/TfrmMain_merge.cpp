#include "ufrmMain/TfrmMain.h"

void TfrmMain::btnMergeClick() {}
void TfrmMain::MergeFiles() {}
