#pragma once

#include "merge/base/RunControl.h"
#include "merge/run/MergeCommand.h"

#include <QList>
#include <QString>

#include <utility>

// A file's name and the name of the encoding it was read in.
using FileEncoding = std::pair<QString, QString>;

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

// Appended to the status line after a run that read each file in its own
// encoding: the files whose encoding could not be told, by the encoding they
// were read in instead; empty when there are none.
QString undetectedEncodingsText(const QList<FileEncoding> &undetected);

// The status line's tooltip after such a run: one line per file read.
QString inputEncodingsText(const QList<FileEncoding> &files);
