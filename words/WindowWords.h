#pragma once

#include "merge/base/RunControl.h"

#include <QList>
#include <QString>
#include <QStringList>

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

// Printed by a later start whose files the open window did not take in time
// (it took them too late or not at all): they open in a window of their own.
QString handOverGaveUpText(int seconds);

// The status line, once, when the options could not be saved to the
// settings file at path.
QString optionsNotSavedText(const QString &path);

// Appended to the status line after a run that passed over listed files no
// longer there (or folders): how many; empty when there are none.
QString missingFilesText(qsizetype count);

// The status line's tooltip for them: one line per path.
QString missingFilesTip(const QStringList &paths);

// An encoding in that tooltip that a file was read in because its own could
// not be told.
QString guessedEncodingName(const QString &encoding);

// Appended to the status line after a run that read files holding bytes that
// are not text in the encoding they were read in: their names, and "…" when
// more did not fit (more); empty when there are none.
QString notTextFilesText(const QStringList &names, bool more);

// The status line's tooltip for them: one line per file, how many bytes.
QString notTextFilesTip(const QList<std::pair<QString, QString>> &files);

// A line of that tooltip: "<name>：N 个字节不是有效的 <encoding>".
QString notTextFileLine(const QString &name, qsizetype bytes, const QString &encoding);
