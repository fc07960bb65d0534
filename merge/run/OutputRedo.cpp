#include "merge/run/OutputRedo.h"

Redo whatToRedo(const OutputAnswers &begun, const OutputAnswers &now, PassDone done)
{
    switch (done) {
    case PassDone::Collected:
        // The lines are all there: duplicate removal, path and encoding apply
        // as they are now.
        return Redo::Commit;
    case PassDone::Spilled:
        // Runs have lost the list's order and its duplicates.
        return now.removeDuplicates ? Redo::Commit : Redo::RedoWithout;
    case PassDone::Streamed:
        break;
    }
    if (now.removeDuplicates)
        return Redo::RedoWithDuplicateRemoval;
    if (now.target.path != begun.target.path
        || now.target.toStandardOutput != begun.target.toStandardOutput
        || now.encoding != begun.encoding)
        return Redo::WriteAgain;
    return Redo::Commit;
}
