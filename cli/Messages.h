#pragma once

#include "cli/PassedOver.h"
#include "merge/run/MergeCommand.h"

#include <QString>

// The line printed after a finished merge, with the current local time.
QString mergeDoneMessage();

// What the command line says when a check of the merge fails (a blank output
// name, fewer than two files); empty for None.
QString checkFailedMessage(MergeCheckFailure failure);

// Printed when an interrupt (Ctrl+C) was heard and the run is ending at its
// next checkpoint; a second one ends the program at once.
QString mergeStoppingMessage();
// Printed when a run ended on an interrupt: the old output is as it was.
QString mergeStoppedMessage();
// The same when the output went to standard output: there is no old output,
// and what was written is not all of it.
QString mergeStoppedOnStandardOutputMessage();

// The line naming a listed file that the merge passes over, and why.
QString passedOverMessage(const QString &path, PassedOver why);
