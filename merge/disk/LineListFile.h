#pragma once

#include "merge/disk/OutputTarget.h"

#include <QtGlobal>

#include <functional>

class Codec;
class LineList;

// Writes the codec's mark, then every line followed by CR LF, replacing the
// file only once all of it is written.
// goOn, when given, runs after each piece of kSaveChunkChars characters
// (lines and their CR LF) is written (a window lets waiting events run
// there); when it says false, the writing ends, the file stays as it was and
// SaveToFile returns false.
bool SaveToFile(const LineList &lines, const OutputTarget &target, const Codec &codec,
                const std::function<bool()> &goOn = {});

// Characters gathered before each encoder call: few enough to stay small,
// many enough that ICU's cost per call does not count.
inline constexpr qsizetype kSaveChunkChars = qsizetype(1) << 20;
