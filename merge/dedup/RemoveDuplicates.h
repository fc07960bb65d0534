#pragma once

#include "merge/base/RunControl.h"

#include <QtGlobal>

class Collation;
class LineList;

// Sorts the lines in the collation's order and keeps one line of each group
// of equal lines: the first of the group in the list's order, with its own
// text. The collation of the user's locale when none is given. Throws
// ETooManyLines above kMaxLinesForDuplicateRemoval lines, std::bad_alloc
// when memory runs out; the lines are then as they were.
void RemoveDuplicateLines(LineList &lines);
void RemoveDuplicateLines(LineList &lines, const Collation &collation);
// The same with the seed of the lines' hash given; the others draw one at
// random for each call. The lines kept do not depend on it.
void RemoveDuplicateLines(LineList &lines, const Collation &collation, quint64 hashSeed);

// The same in phases (identical lines, sort keys, key sort), asking control
// before each: when it says stop, returns Stopped with the lines as they
// were; else Done with the lines replaced. The list is changed only after
// the last phase, in one step.
RunOutcome RemoveDuplicateLines(LineList &lines, const RunControl &control);
RunOutcome RemoveDuplicateLines(LineList &lines, const Collation &collation,
                                const RunControl &control);
RunOutcome RemoveDuplicateLines(LineList &lines, const Collation &collation, quint64 hashSeed,
                                const RunControl &control);
