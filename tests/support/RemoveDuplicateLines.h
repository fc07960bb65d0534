#pragma once

#include "merge/base/RunControl.h"
#include "merge/dedup/RemoveDuplicates.h"

#include <QtGlobal>

class Collation;
class LineList;

// Duplicate removal run to its end with nothing to stop it, as a test wants
// it: the collation of the user's locale when none is given, a random seed
// when none is given.
inline void RemoveDuplicateLines(LineList &lines)
{
    RemoveDuplicateLines(lines, RunControl{});
}

inline void RemoveDuplicateLines(LineList &lines, const Collation &collation)
{
    RemoveDuplicateLines(lines, collation, RunControl{});
}

inline void RemoveDuplicateLines(LineList &lines, const Collation &collation, quint64 hashSeed)
{
    RemoveDuplicateLines(lines, collation, hashSeed, RunControl{});
}
