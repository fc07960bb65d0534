#pragma once

#include <QtGlobal>

class Collation;
class LineList;

// Sorts the lines in the collation's order and keeps one line of each group
// of equal lines: the first of the group in the list's order, with its own
// text. The collation of the user's locale when none is given.
void RemoveDuplicateLines(LineList &lines);
void RemoveDuplicateLines(LineList &lines, const Collation &collation);
// The same with the seed of the lines' hash given; the others draw one at
// random for each call. The lines kept do not depend on it.
void RemoveDuplicateLines(LineList &lines, const Collation &collation, quint64 hashSeed);
