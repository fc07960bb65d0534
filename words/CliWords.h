#pragma once

#include <QString>

// The command line's own words; those it shares with the window are in
// words/MergeWords.h.

// Printed when an interrupt (Ctrl+C) was heard and the run is ending at its
// next checkpoint; a second one ends the program at once.
QString mergeStoppingText();
