#pragma once

#include "merge/run/MergeCommand.h"

#include <QString>

// The words both faces print about a merge, byte for byte the same: scripts
// that read the command line's messages see what the window's status line
// shows.

// "提示: 合并成功（hh:mm:ss）！" with the current local time: after a
// finished merge.
QString mergeSucceededText();

// When a check of the merge command fails; empty for None.
QString mergeCheckText(MergeCheckFailure failure);

// "提示: 合并已停止，原有文件未改动。": after a run that was stopped (the
// window's button or Esc, Ctrl+C on the command line); the old output is as
// it was.
QString mergeStoppedText();
