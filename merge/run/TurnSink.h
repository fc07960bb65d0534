#pragma once

#include "merge/run/FileTurn.h"

#include <QtGlobal>

// A file bigger than this is taken while the caller's pump keeps the window
// alive: at the speed of a disk it takes longer than a frame. Smaller files
// cost less than starting a thread for them.
inline constexpr qint64 kPumpedFileBytes = qint64(8) << 20;

// Where the files' turns of a merge go, one after the other in the list's
// order: the line list, the streamed output or the duplicate remover. The run
// makes each turn and hands it over; the sink only takes in the lines.
class TurnSink {
public:
    virtual ~TurnSink() = default;

    // Whether taking the turn lasts long enough that the window should work
    // meanwhile: take() then runs on a thread of its own.
    virtual bool isLong(FileTurn &turn) { return turn.size() > kPumpedFileBytes; }
    // Takes the file's name line, its text and its five-space line, as its
    // turn asks. False when a stop ended it part-way.
    virtual bool take(FileTurn &turn) = 0;
    // For a row whose file the merge passes over (nothing there, a folder).
    virtual void passOver() {}
    // Bytes of the turn's file taken in so far, asked from another thread
    // while take() runs, to show how far it is.
    virtual qint64 bytesTaken(const FileTurn &turn) const { return qint64(turn.watch().done()); }
};
