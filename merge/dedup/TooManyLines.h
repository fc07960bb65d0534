#pragma once

#include "merge/base/Exceptions.h"

#include <QtGlobal>

#include <cstdint>

// The most lines duplicate removal takes: it numbers them in 32 bits, which
// keeps each line's place in the hash table and in the sort small.
inline constexpr qsizetype kMaxLinesForDuplicateRemoval = qsizetype(UINT32_MAX);

// Duplicate removal refused for more lines than it numbers.
class ETooManyLines : public Exception {
public:
    // "Cannot remove duplicate lines from <count> lines: at most <limit>"
    ETooManyLines(qsizetype count, qsizetype limit);
    QString className() const override;
};

// Throws ETooManyLines when count is above limit.
void refuseTooManyLines(qsizetype count, qsizetype limit = kMaxLinesForDuplicateRemoval);
