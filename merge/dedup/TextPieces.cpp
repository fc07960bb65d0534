/*
 * Decodes a file piece by piece and hands the caller text cut at line breaks, stopping at the
 * first NUL or at the end of the file. The decoder keeps its state between pieces, so a character
 * split across two reads is decoded whole.
 */
#include "merge/dedup/TextPieces.h"

#include "merge/base/Exceptions.h"
#include "merge/disk/InputFile.h"
#include "merge/text/Codec.h"
#include "merge/text/TextDecoder.h"

#include <QByteArray>

#include <algorithm>

namespace {

// Characters of text that end just after a line break whose whole break is
// known (a CR as the last character might yet have its LF in the next
// piece); 0 when there is none.
qsizetype cutAfterBreak(QStringView text)
{
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        if (text[i] == u'\n')
            return i + 1;
        // A CR followed by another character ends a line there; a CR as the last character waits.
        // For "ab\r" this gives 0, for "a\rb" it gives 2.
        if (text[i] == u'\r' && i + 1 < text.size())
            return text[i + 1] == u'\n' ? i + 2 : i + 1;
    }
    return 0;
}

} // namespace

bool readTextInPieces(const QString &path, const Codec &codec, std::size_t pieceBytes,
                      qint64 &bytesRead, const std::function<bool(QStringView)> &take,
                      qsizetype *invalidBytes)
{
    const InputFile file(path);
    return readTextInPieces(file, 0, codec, pieceBytes, bytesRead, take, invalidBytes);
}

bool readTextInPieces(const InputFile &file, qint64 start, const Codec &codec,
                      std::size_t pieceBytes, qint64 &bytesRead,
                      const std::function<bool(QStringView)> &take, qsizetype *invalidBytes)
{
    const auto piece = qsizetype(std::max<std::size_t>(pieceBytes, 64));
    QByteArray bytes;
    qint64 offset = start;
    if (start == 0) {
        file.readAt(0, codec.bom().size(), bytes);
        // The mark is skipped only when the first bytes equal it; the skipped bytes still count as
        // read.
        if (!bytes.isEmpty() && bytes == codec.bom())
            offset = bytes.size();
        bytesRead += offset;
    }
    TextDecoder decoder(codec);
    QString text;
    return namingFileInEncodingErrors(file.path(), [&]() {
        for (;;) {
            bytes.resize(0);
            const qsizetype got = file.readAt(offset, piece, bytes);
            offset += got;
            bytesRead += got;
            const qsizetype before = text.size();
            if (got > 0)
                decoder.decode(bytes, text);
            else if (const qsizetype invalid = decoder.finish(text); invalidBytes)
                *invalidBytes += invalid;
            // Only the text decoded in this round is searched, the rest having been searched
            // before.
            const qsizetype nul = text.indexOf(QChar(0), before);
            const qsizetype cut = nul >= 0 ? nul : got == 0 ? text.size() : cutAfterBreak(text);
            // With no complete line yet, nothing is handed on and the next read extends the text,
            // so a long line makes a long piece.
            if (cut > 0 && !take(QStringView(text).first(cut)))
                return false;
            if (nul >= 0 && got > 0 && invalidBytes)
                *invalidBytes += decoder.invalidBytes();
            if (nul >= 0 || got == 0)
                return true;
            text.remove(0, cut);
        }
    });
}
