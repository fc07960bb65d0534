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
// It runs in phases (identical lines, sort keys, key sort), asking control
// before each: when it says stop, returns Stopped with the lines as they
// were; else Done with the lines replaced. The list is changed only after
// the last phase, in one step.
// The seed of the lines' hash is drawn at random for each call unless given;
// the lines kept do not depend on it.
RunOutcome RemoveDuplicateLines(LineList &lines, const RunControl &control);
RunOutcome RemoveDuplicateLines(LineList &lines, const Collation &collation,
                                const RunControl &control);
RunOutcome RemoveDuplicateLines(LineList &lines, const Collation &collation, quint64 hashSeed,
                                const RunControl &control);
