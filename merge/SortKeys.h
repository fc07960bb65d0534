#pragma once

#include "merge/Collation.h"

#include <QStringView>
#include <QtGlobal>

#include <cstddef>
#include <vector>

class LineSource;

// Lines per worker below which another thread costs more than it saves.
inline constexpr std::size_t kLinesPerWorker = 16384;

// All sort keys, back to back in one growing block: tens of millions of small
// heap blocks would cost more than the keys themselves.
class KeyArena {
public:
    KeyArena() = default;
    KeyArena(const KeyArena &) = delete;
    KeyArena &operator=(const KeyArena &) = delete;
    ~KeyArena();

    std::size_t size() const { return m_size; }
    const quint8 *at(std::size_t offset) const { return m_data + offset; }

    // Appends the line's key; returns its length. Throws std::bad_alloc.
    // Here, so that the loop that makes the keys calls nothing of ours.
    std::size_t append(const Collation &collation, QStringView line)
    {
        if (m_capacity - m_size < 64)
            grow(64);
        auto length = static_cast<std::size_t>(
            collation.sortKey(line, m_data + m_size, qsizetype(m_capacity - m_size)));
        if (length > m_capacity - m_size) {
            grow(length);
            length = static_cast<std::size_t>(
                collation.sortKey(line, m_data + m_size, qsizetype(m_capacity - m_size)));
        }
        m_size += length;
        return length;
    }

private:
    void grow(std::size_t atLeast);

    quint8 *m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

// The sort key of each line of a source, by the line's number. Making them is
// most of the work of duplicate removal, so it is spread over the cores: each
// worker, with a collator of its own, fills its own arena with one slice of
// the lines. The arenas stay apart: joining them would hold the keys twice for
// a moment. Rethrows a worker's failure (std::bad_alloc) once all have ended.
class SortKeys {
public:
    SortKeys(const LineSource &source, const Collation &collation);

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
