#pragma once

#include "merge/base/OutOfMemory.h"
#include "merge/disk/FileReading.h"
#include "merge/text/Codec.h"
#include "merge/text/LineList.h"

#include <QString>

// Replaces all lines with those of the file (mark of the codec skipped, text
// decoded, then split as splitIntoLines does): a whole file as one list, to
// check what was written against what is read back.
inline void LoadFromFile(LineList &lines, const QString &path, const Codec &codec)
{
    translateOutOfMemory([&]() {
        lines.clear();
        splitIntoLines(codec.decodeFile(readFileBytes(path), path), lines);
    });
}
