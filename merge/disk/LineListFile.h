#pragma once

#include "merge/disk/OutputTarget.h"

#include <QtGlobal>

class Codec;
class LineList;
class PhaseWatch;

// Writes the codec's mark, then every line followed by CR LF, replacing the
// file only once all of it is written.
// watch, when given, counts the characters written (lines and their CR LF),
// a piece of kSaveChunkChars at a time, and is asked for a stop after each
// piece: then the writing ends, the file stays as it was and SaveToFile
// returns false.
bool SaveToFile(const LineList &lines, const OutputTarget &target, const Codec &codec,
                PhaseWatch *watch = nullptr);

// Characters gathered before each encoder call: few enough to stay small,
// many enough that ICU's cost per call does not count.
inline constexpr qsizetype kSaveChunkChars = qsizetype(1) << 20;
