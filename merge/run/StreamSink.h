#pragma once

#include "merge/run/FileReadAhead.h"
#include "merge/run/TurnSink.h"

#include <QStringList>

class StreamedOutput;

// The turns' lines written to the output as the files are read, one file in
// memory at a time. The files are read one ahead of their turns and planned
// for the output's codec (FileReadAhead); where the files can change while
// the run lets the window work (readAtTurn), a file that changed meanwhile is
// taken as it is at its turn, as if read only then.
class StreamSink : public TurnSink {
public:
    StreamSink(StreamedOutput &output, QStringList paths, bool readAtTurn);

    bool take(FileTurn &turn) override;
    void passOver() override { m_files.next(); }
    qint64 bytesTaken(const FileTurn &turn) const override;

private:
    StreamedOutput &m_output;
    FileReadAhead m_files;
    bool m_readAtTurn;
};
