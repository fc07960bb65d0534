#pragma once

#include "merge/disk/OutputTarget.h"
#include "merge/text/Encoding.h"

// The answers the output is written with: asked when it is begun, and again
// after the last row, since a window's controls stay live through a run.
struct OutputAnswers {
    OutputTarget target;
    Encoding encoding = Encoding::Ansi;
    bool removeDuplicates = false;
};

// What the pass over the files did with their lines.
enum class PassDone {
    Streamed,  // written to the output as read, with the answers it began with
    Collected, // kept in memory, to be written now
    Spilled,   // sorted in runs on disk for duplicate removal, the order lost
};

// What the run does after the last row.
enum class Redo {
    Commit,                   // what was done stands, written with the answers now
    WriteAgain,               // stream the files again with the answers now
    RedoWithDuplicateRemoval, // read the files again, remove duplicates, write
    RedoWithout,              // read the files again and stream them as they are
};

// What a change of the answers during the run undoes, from the answers the
// output was begun with, those after the last row and what was done. The
// files are read again with the answers their turns got, so that the bytes are
// those of a run that had the answers now from the start. A pure function.
Redo whatToRedo(const OutputAnswers &begun, const OutputAnswers &now, PassDone done);
