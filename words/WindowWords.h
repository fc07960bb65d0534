#pragma once

#include "merge/base/RunControl.h"

#include <QList>
#include <QString>

#include <utility>

// The window's own words: its status line and the merge button. What the
// status line shares with the command line (a merge finished, a failed check,
// a stopped run) is in words/MergeWords.h.

// A file's name and the name of the encoding it was read in.
using FileEncoding = std::pair<QString, QString>;

// "提示:": the status line as the window opens.
QString idleStatusText();

// The status line when an item dropped or chosen is not a .txt or .rtf file.
QString notMergeableKindText();

// The status line when a folder chosen to add holds no .txt or .rtf file.
QString noTextFilesInFolderText();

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
