#pragma once

#include "merge/base/RunControl.h"

// Where one bar over a whole run stands, from 0 to 1, when a phase is done
// of total (total 0: the phase cannot say, and the bar stays at the
// phase's start). Reading the files takes the whole bar, or its first half
// when duplicates are removed; then removing them takes the next 30 % and
// writing the rest, or merging runs spilled to disk, which writes as it
// goes, the whole second half. Spilling runs happens while the files are
// read, and stands where reading stands.
double runShare(RunPhase phase, qint64 done, qint64 total, bool removingDuplicates);
