// The one-pass line writer against the piece-by-piece one and the scalar
// UTF-8 check: any bytes, every way of finding breaks, checked or not, give
// the same lines and the same verdict.

#include "FuzzSupport.h"

#include "merge/text/CrLfLines.h"
#include "merge/text/CrLfWriting.h"
#include "merge/text/Utf8Validation.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView text(data, qsizetype(size));
    const bool wellFormed = isWellFormedUtf8(text, Utf8Check::Scalar);
    QByteArray pieces;
    forEachCrLfPiece(text, UnitLayout::Byte, BreakScan::Scalar,
                     [&pieces](QByteArrayView piece) { pieces += piece; });
    // Exactly the room asked for, so that the sanitizer sees any write past it.
    QByteArray out(crLfRoom(text.size()), Qt::Uninitialized);
    for (const BreakScan scan :
         {BreakScan::Scalar, BreakScan::Sse2, BreakScan::Avx2, BreakScan::Avx512}) {
        if (!isSupported(scan))
            continue;
        for (const bool checkUtf8 : {false, true}) {
            const CrLfWritten written = writeCrLfLines(text, checkUtf8, out.data(), scan);
            FUZZ_CHECK(written.wellFormed == (wellFormed || !checkUtf8));
            if (!written.wellFormed)
                continue;
            FUZZ_CHECK(written.clean == (pieces == text));
            FUZZ_CHECK(written.clean || out.first(written.size) == pieces);
        }
    }
    return 0;
}
