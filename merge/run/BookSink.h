#pragma once

#include "merge/files/FileRow.h"
#include "merge/run/FileReadAhead.h"
#include "merge/run/TurnSink.h"

#include <QList>

class EpubOutput;

// The files' turns into an EPUB book: each file a chapter titled by its name
// line, printed as its heading when the turn asks for the name line; the
// five-space line has no place in a book. Well-formed UTF-8 goes in as it
// is, any other file through the codec its turn reads it in. The files are
// read, and checked for UTF-8, one ahead of their turns (FileReadAhead);
// where the files can change while the run lets the window work
// (readAtTurn), a file that changed meanwhile is taken as it is at its turn.
class BookSink final : public TurnSink {
public:
    BookSink(EpubOutput &book, QList<FileRow> rows, bool readAtTurn);
    bool take(FileTurn &turn) override;
    void passOver() override { m_files.next(); }
    qint64 bytesTaken(const FileTurn &turn) const override;

private:
    EpubOutput &m_book;
    FileReadAhead m_files;
    bool m_readAtTurn;
};
