#pragma once

#include <QByteArrayView>

#include <optional>

class Codec;

// The codec a file is to be read in, as far as its bytes tell.
struct DetectedEncoding {
    const Codec *codec = nullptr;
    // False when the bytes did not tell: codec is then the output's.
    bool confident = false;
};

// How to read a file of these bytes, tried in this order: a byte-order mark
// (UTF-8, UTF-16LE, UTF-16BE); well-formed UTF-8 with at least one non-ASCII
// character; pure ASCII (the output's codec when it reads ASCII as itself, else
// ASCII); UTF-16 by the zero bytes of its ASCII characters; the locale's
// multi-byte code page when the bytes form only its characters and look like
// text; UTF-16 of CJK text by its units; ICU's charset detector when it is
// sure; the locale's single-byte code page. Nothing found: the output's codec,
// not confident.
// The whole file is checked for UTF-8 and ASCII, since one bad byte anywhere
// empties a file read as UTF-8, unless the caller already knows whether it
// is well-formed UTF-8 (wellFormedUtf8); the later steps look at its first
// 4 KiB only. A pure function of its arguments: the environment is not read.
DetectedEncoding detectEncoding(QByteArrayView bytes, const Codec &outputCodec, int localeCodePage,
                                std::optional<bool> wellFormedUtf8 = std::nullopt);

// Bytes the steps after the ASCII check look at, from the start of a file.
inline constexpr qsizetype kDetectionSampleBytes = 4 * 1024;
