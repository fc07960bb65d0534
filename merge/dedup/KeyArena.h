#pragma once

#include "merge/dedup/Collation.h"

#include <QStringView>
#include <QtGlobal>

#include <cstddef>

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
