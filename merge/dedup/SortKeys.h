#pragma once

#include "merge/dedup/KeyArena.h"

#include <QtGlobal>

#include <cstddef>
#include <vector>

class Collation;
class LineSource;
class PhaseWatch;

// Lines per worker below which another thread costs more than it saves.
inline constexpr std::size_t kLinesPerWorker = 16384;

// The sort key of each line of a source, by the line's number. Making them is
// most of the work of duplicate removal, so it is spread over the cores: each
// worker, with a collator of its own, fills its own arena with one slice of
// the lines. The arenas stay apart: joining them would hold the keys twice for
// a moment. Rethrows a worker's failure (std::bad_alloc) once all have ended.
// With a watch, the workers count their lines there and end early, leaving
// the keys incomplete, when it says stop.
class SortKeys {
public:
    SortKeys(const LineSource &source, const Collation &collation, PhaseWatch *watch = nullptr);

    std::size_t count() const { return m_count; }
    // The key of line item, ending in its only zero byte, and its length with
    // that byte.
    const quint8 *key(std::size_t item) const
    {
        return m_arenas[item / m_sliceSize].at(m_starts[item + item / m_sliceSize]);
    }
    std::size_t length(std::size_t item) const
    {
        const std::size_t at = item + item / m_sliceSize;
        return m_starts[at + 1] - m_starts[at];
    }

private:
    std::vector<KeyArena> m_arenas;
    // Per slice, where each of its keys starts in the slice's arena, and
    // where the last one ends.
    std::vector<std::size_t> m_starts;
    std::size_t m_sliceSize = 1;
    std::size_t m_count = 0;
};
