#pragma once

#include "merge/run/MergeCommand.h"
#include "merge/text/RunControl.h"

#include <QString>

// "提示: 合并成功（hh:mm:ss）！" with the current local time: the status line
// after a finished merge.
QString mergeSucceededText();

// The status line when a check of the merge command fails; empty for None.
QString mergeCheckText(MergeCheckFailure failure);

// "提示: 合并已停止，原有文件未改动。": the status line after a run that was
// stopped (the button, Esc); the old output is as it was.
QString mergeStoppedText();

// The status line while a run is in a phase that takes long (duplicate
// removal, then writing the output).
QString mergePhaseText(RunPhase phase);

// The merge button's caption, and its caption while a run goes on.
QString mergeCaption();
QString mergeStopCaption();
