#pragma once

#include "merge/run/ListRoom.h"
#include "merge/run/TurnSink.h"

class LineList;

// The turns' lines collected in a list, for duplicate removal in memory or
// for a caller that keeps them.
class ListSink : public TurnSink {
public:
    // rows: how many turns there are, passed over or not.
    ListSink(LineList &lines, qsizetype rows);

    bool take(FileTurn &turn) override;
    void passOver() override { ++m_rowsDone; }

private:
    LineList &m_lines;
    ListRoom m_room;
    qsizetype m_rows;
    qsizetype m_rowsDone = 0;
};
