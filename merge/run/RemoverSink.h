#pragma once

#include "merge/dedup/DuplicateRemover.h"
#include "merge/run/TurnSink.h"

#include <cstddef>

// The turns' lines handed to duplicate removal as they are read, reading
// itself within the memory budget: a file up to a sixteenth of the budget is
// read whole, its bytes and then its text (three times its size at most); a
// bigger one in pieces of whole lines that take no more. The remover gets the
// rest of the budget.
class RemoverSink : public TurnSink {
public:
    RemoverSink(const Collation &collation, qint64 budget, const QString &spillFolder,
                const RunControl &control);

    // Decoding a big file, and growing a long list of lines, take a while:
    // the window works meanwhile. Pieces are read here, each piece short.
    bool isLong(FileTurn &turn) override;
    bool take(FileTurn &turn) override;

    DuplicateRemover &remover() { return m_remover; }

private:
    bool inPieces(const FileTurn &turn) const;

    const RunControl &m_control;
    qint64 m_readWhole;
    std::size_t m_pieceBytes;
    DuplicateRemover m_remover;
};
