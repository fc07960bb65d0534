/*
 * Answers questions about a whole file by walking it in pieces of at least 64 bytes from offset 0.
 * Each answer is its own pass, and forEachPiece ends that pass early once the step returns -1.
 * firstNonAscii also notes whether a NUL came before that byte, which can spare containsNul a
 * second pass, so containsNul must be asked after firstNonAscii. The UTF-8 passes resume at the
 * count of bytes the step reports as taken, so a sequence cut by a piece's end is read again at
 * the start of the next piece.
 */
#include "merge/text/WholeFileFacts.h"

#include "merge/text/Utf8Validation.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// Where the first byte beyond ASCII is; -1 for none.
qsizetype firstNonAsciiIn(QByteArrayView bytes)
{
    // Checks eight bytes at a time: memcpy reads a word that may be unaligned, and the mask keeps
    // the top bit of each byte, which is nonzero when any of the eight bytes is 0x80 or above.
    const auto *const begin = reinterpret_cast<const unsigned char *>(bytes.data());
    const unsigned char *p = begin;
    const unsigned char *const end = p + bytes.size();
    for (; end - p >= 8; p += 8) {
        std::uint64_t word;
        std::memcpy(&word, p, 8);
        if (word & 0x8080808080808080u)
            break;
    }
    // After a break, the byte loop starts at the first byte of that word and finds the exact
    // offset. For "abcdefg" followed by C3, the first word fails the test at begin, and this loop
    // returns 7.
    for (; p < end; ++p) {
        if (*p & 0x80)
            return p - begin;
    }
    return -1;
}

} // namespace

// A pieceBytes below 64, zero or negative included, becomes 64.
WholeFileFacts::WholeFileFacts(DetectionBytes &bytes, qsizetype pieceBytes)
    : m_bytes(bytes)
    , m_piece(std::max<qsizetype>(pieceBytes, 64))
{
}

template<class Step> void WholeFileFacts::forEachPiece(Step step)
{
    for (qint64 offset = 0;;) {
        const QByteArrayView piece = m_bytes.at(offset, m_piece);
        // A piece shorter than the size asked for is taken as the last; a negative count from step
        // also ends the loop.
        const bool atEnd = piece.size() < m_piece;
        const qsizetype taken = step(piece, offset, atEnd);
        if (taken < 0 || atEnd)
            return;
        offset += taken;
    }
}

qint64 WholeFileFacts::firstNonAscii()
{
    forEachPiece([this](QByteArrayView piece, qint64 offset, bool) -> qsizetype {
        const qsizetype found = firstNonAsciiIn(piece);
        const QByteArrayView ascii = found < 0 ? piece : piece.first(found);
        // Only the ASCII part is searched, so the flag means a NUL before the first byte beyond
        // ASCII; || keeps it set across pieces.
        m_nulBeforeNonAscii = m_nulBeforeNonAscii || ascii.contains('\0');
        if (found < 0)
            return piece.size();
        m_nonAscii = offset + found;
        return -1;
    });
    return m_nonAscii;
}

bool WholeFileFacts::containsNul()
{
    // All of a file without a byte beyond ASCII was looked at for it.
    if (m_nulBeforeNonAscii || m_nonAscii < 0)
        return m_nulBeforeNonAscii;
    // Here the file has a byte beyond ASCII and no NUL before it, so the whole file is searched
    // again from offset 0.
    bool nul = false;
    forEachPiece([&nul](QByteArrayView piece, qint64, bool) -> qsizetype {
        nul = piece.contains('\0');
        return nul ? -1 : piece.size();
    });
    return nul;
}

bool WholeFileFacts::isWellFormedUtf8()
{
    bool wellFormed = true;
    // A sequence cut by a piece's end begins the next piece.
    forEachPiece([&wellFormed](QByteArrayView piece, qint64, bool atEnd) -> qsizetype {
        // The last piece is checked whole, so a sequence cut by the file's end counts as
        // ill-formed. Earlier pieces hand their cut tail to the next piece, which starts at offset
        // plus whole.
        const qsizetype whole = atEnd ? piece.size() : utf8CutAt(piece);
        wellFormed = ::isWellFormedUtf8(piece.first(whole));
        return wellFormed ? whole : -1;
    });
    return wellFormed;
}

Utf8Census WholeFileFacts::utf8Census(qsizetype mostIllFormed)
{
    Utf8Census census;
    forEachPiece([&](QByteArrayView piece, qint64, bool atEnd) -> qsizetype {
        if (atEnd) {
            // The last piece gets only what is left of the ill-formed budget, and cutAtEnd comes
            // from it alone.
            const Utf8Census last = ::utf8Census(piece, mostIllFormed - census.illFormed);
            census.multiByte += last.multiByte;
            census.threeOrFourBytes += last.threeOrFourBytes;
            census.illFormed += last.illFormed;
            census.cutAtEnd = last.cutAtEnd;
            return -1;
        }
        const qsizetype taken = addToUtf8Census(census, piece, mostIllFormed);
        // The pass stops once more than mostIllFormed ill-formed sequences are counted, and the
        // census then covers only the bytes read so far.
        return census.illFormed > mostIllFormed ? -1 : taken;
    });
    return census;
}

bool WholeFileFacts::hasThreeByteCharacter()
{
    bool found = false;
    forEachPiece([&found](QByteArrayView piece, qint64, bool) -> qsizetype {
        // Any byte from E0 upward counts, with no check of form; the header ties this meaning to
        // well-formed UTF-8.
        found = std::any_of(piece.begin(), piece.end(),
                            [](char c) { return static_cast<unsigned char>(c) >= 0xE0; });
        return found ? -1 : piece.size();
    });
    return found;
}
