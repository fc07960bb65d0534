#pragma once

#include "merge/run/MergeCommand.h"

#include <QString>

// "提示: 合并成功（hh:mm:ss）！" with the current local time: the status line
// after a finished merge.
QString mergeSucceededText();

// The status line when a check of the merge command fails; empty for None.
QString mergeCheckText(MergeCheckFailure failure);
