#pragma once

#include "merge/run/TurnSink.h"

class EpubOutput;

// The files' turns into an EPUB book: each file a chapter titled by its name
// line, printed as its heading when the turn asks for the name line; the
// five-space line has no place in a book. Well-formed UTF-8 goes in as it
// is, any other file through the codec its turn reads it in.
class BookSink final : public TurnSink {
public:
    explicit BookSink(EpubOutput &book);
    bool take(FileTurn &turn) override;

private:
    EpubOutput &m_book;
};
