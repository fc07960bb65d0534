#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>
#include <functional>

class Codec;

// Whether files in codec can be read by readTextInPieces: UTF-8 and UTF-16,
// whose text is the joined text of pieces cut at the right places. Code pages
// and UTF-7 are read whole.
bool readsInPieces(const Codec &codec);

// The text of the file at path, as codec.decodeFile(readFileBytes(path))
// gives it, handed to take in pieces of whole lines of about pieceBytes
// bytes, so that a file larger than memory is never held whole: the mark
// skipped, each piece ending just after a line break (never between a CR and
// its LF), nothing after the first NUL. A piece ends at a line break, where
// no ill-formed UTF-8 subpart can reach across, so each becomes U+FFFD as
// when the file is read whole. A line longer than a piece makes its piece
// longer. take returns false to end early; this then returns false. Adds the
// bytes read to bytesRead, and the UTF-8 bytes that were not text to
// invalidBytes when given. Throws EFOpenError as readFileBytes does.
bool readTextInPieces(const QString &path, const Codec &codec, std::size_t pieceBytes,
                      qint64 &bytesRead, const std::function<bool(QStringView)> &take,
                      qsizetype *invalidBytes = nullptr);
