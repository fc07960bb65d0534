#pragma once

#include "merge/text/EncodingDetection.h"

#include <QtGlobal>

#include <optional>

class Codec;
class InputFile;

// Pieces read at a time while telling a file's encoding: a pass over a whole
// file holds no more than this.
inline constexpr qsizetype kDetectionPieceBytes = qsizetype(1) << 20;

// The encoding of file as detectEncoding tells it from all of its bytes,
// reading the file in pieces of pieceBytes: the sample from where the first
// byte beyond ASCII is, and what passes over the whole file need, never the
// whole file at once. Throws EFOpenError when reading fails.
DetectedEncoding detectFileEncoding(const InputFile &file, const Codec &outputCodec,
                                    int localeCodePage,
                                    std::optional<bool> wellFormedUtf8 = std::nullopt,
                                    qsizetype pieceBytes = kDetectionPieceBytes);
