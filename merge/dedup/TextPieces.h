#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>
#include <functional>

class Codec;
class InputFile;

// The text of the file at path, as codec.decodeFile(readFileBytes(path))
// gives it, handed to take in pieces of whole lines of about pieceBytes
// bytes, so that a file larger than memory is never held whole, in any
// codec: the mark skipped, each piece ending just after a line break (never
// between a CR and its LF), nothing after the first NUL. The bytes are
// decoded as they come (TextDecoder), so a sequence cut at the edge of what
// was read, a UTF-7 base64 run or an ill-formed UTF-8 subpart is decoded as
// when the file is read whole. A line longer than a piece makes its piece
// longer. take returns false to end early; this then returns false. Adds the
// bytes read to bytesRead, and the UTF-8 bytes that were not text to
// invalidBytes when given. Throws EFOpenError as readFileBytes does, and
// EEncodingError naming the file where ICU fails in itself.
bool readTextInPieces(const QString &path, const Codec &codec, std::size_t pieceBytes,
                      qint64 &bytesRead, const std::function<bool(QStringView)> &take,
                      qsizetype *invalidBytes = nullptr);
// The same for an open file, from start on: at 0 the mark is skipped; a
// later start must be where a line begins.
bool readTextInPieces(const InputFile &file, qint64 start, const Codec &codec,
                      std::size_t pieceBytes, qint64 &bytesRead,
                      const std::function<bool(QStringView)> &take,
                      qsizetype *invalidBytes = nullptr);
