#pragma once

#include <QString>

// The command line's own words; those it shares with the window are in
// words/MergeWords.h.

// Printed when an interrupt (Ctrl+C) was heard and the run is ending at its
// next checkpoint; a second one ends the program at once.
QString mergeStoppingText();

// After a run stopped by an interrupt while the output went to standard
// output: there is no old output to keep, and what was written is cut short.
QString mergeStoppedOnStandardOutputText();

// Why the command line passes over a listed file, as isFileToMerge rules.
enum class PassedOver { Missing, Folder, NotRegularFile };

// "txtmerge-cli: passed over '<path>': <why>", for each listed file that the
// merge leaves out.
QString passedOverText(const QString &path, PassedOver why);

// "txtmerge-cli: cannot use the relative name '<name>': <why>", when the
// current folder cannot be found; error is getcwd's errno.
QString relativeNameRefusedText(const QString &name, int error);

// "<path>: N bytes are not valid UTF-8" (or the encoding's name), for each
// merged file that held bytes that are not text in the encoding it was read in.
QString notTextBytesText(const QString &path, qsizetype bytes, const QString &encoding);
