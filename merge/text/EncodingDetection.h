#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <optional>

class Codec;

// The codec a file is to be read in, as far as its bytes tell.
struct DetectedEncoding {
    const Codec *codec = nullptr;
    // False when the bytes did not tell: codec is then the output's codec.
    bool confident = false;
};

// How to read a file of these bytes, tried in this order: a byte-order mark
// (UTF-8, UTF-16LE, UTF-16BE); UTF-8 with at least one non-ASCII character,
// well-formed, or but for a character cut at its end or a few stray bytes
// among many well-formed characters (a short file of two-byte characters
// that the locale's code page reads as well is UTF-8 only when they are
// Western letters inside words, the locale's when they mix scripts, and the
// output's codec when it is one of the two); pure ASCII (the output's codec when it
// reads ASCII as itself, else ASCII); UTF-16 by the zero bytes of its ASCII
// characters; Big5 on a GBK system where the bytes are its frequent
// characters; the locale's multi-byte code page when the bytes form only its
// characters and look like text of its language, unless they look like
// Western text; UTF-16 of CJK text by its units, most of them common
// ideographs; uchardet's and ICU's statistical guesses, where the bytes bear
// them out; the locale's single-byte code page. GBK found is GB18030, its
// superset, unless the sample holds a byte only GBK reads (80, FF).
// Nothing found: the output's codec, not confident; every confident answer is
// the same whatever the output's codec (but for pure ASCII, read alike by all).
// The whole file is checked for UTF-8 and ASCII, unless the caller already
// knows that it is well-formed UTF-8 (wellFormedUtf8); the later steps look
// at kDetectionSampleBytes from shortly before its first byte beyond ASCII.
// A pure function of its arguments: the environment is not read.
DetectedEncoding detectEncoding(QByteArrayView bytes, const Codec &outputCodec, int localeCodePage,
                                std::optional<bool> wellFormedUtf8 = std::nullopt);

// A file's bytes as detection reads them, a piece at a time, so that telling
// the encoding of a file never holds it whole: the sample, and passes over
// the whole file for the facts only it shows (UTF-8 well-formed, a NUL).
class DetectionBytes {
public:
    virtual ~DetectionBytes() = default;
    // Up to size bytes from offset on, fewer only at the end; valid until the
    // next call.
    virtual QByteArrayView at(qint64 offset, qsizetype size) = 0;
};

// The same answer as detectEncoding gives for all of the bytes, reading them
// in pieces of pieceBytes (at least 64): the passes over the whole file stop
// as soon as they know.
DetectedEncoding detectEncoding(DetectionBytes &bytes, qsizetype pieceBytes,
                                const Codec &outputCodec, int localeCodePage,
                                std::optional<bool> wellFormedUtf8 = std::nullopt);

// Bytes the steps after the ASCII check look at, from the start of a file.
inline constexpr qsizetype kDetectionSampleBytes = 4 * 1024;
