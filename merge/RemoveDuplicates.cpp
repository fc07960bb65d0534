#include "merge/RemoveDuplicates.h"

#include "merge/Collation.h"
#include "merge/LineList.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

// All sort keys, back to back in one growing block: tens of millions of small
// heap blocks would cost more than the keys themselves.
class KeyArena {
public:
    KeyArena() = default;
    KeyArena(const KeyArena &) = delete;
    KeyArena &operator=(const KeyArena &) = delete;
    ~KeyArena() { std::free(m_data); }

    std::size_t size() const { return m_size; }
    const quint8 *at(std::size_t offset) const { return m_data + offset; }

    // Appends the line's key; returns its length.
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
    void grow(std::size_t atLeast)
    {
        const std::size_t wanted = std::max(m_capacity * 2, m_size + atLeast + 4096);
        auto *data = static_cast<quint8 *>(std::realloc(m_data, wanted));
        if (!data)
            throw std::bad_alloc();
        m_data = data;
        m_capacity = wanted;
    }

    quint8 *m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};

// What the sort moves: the first eight key bytes decide most comparisons
// without a trip into the arena.
struct SortEntry {
    quint64 prefix;
    quint32 line;
};

quint64 keyPrefix(const quint8 *key, std::size_t length)
{
    quint64 prefix = 0;
    for (std::size_t i = 0; i < 8; ++i)
        prefix = (prefix << 8) | (i < length ? key[i] : 0);
    return prefix;
}

} // namespace

void RemoveDuplicateLines(LineList &lines)
{
    const Collation collation = Collation::forUserLocale();
    RemoveDuplicateLines(lines, collation);
}

void RemoveDuplicateLines(LineList &lines, const Collation &collation)
{
    const qsizetype count = lines.count();
    if (count > qsizetype(UINT32_MAX))
        throw std::bad_alloc();

    std::vector<qsizetype> kept;
    {
        KeyArena arena;
        std::vector<std::size_t> keyStart(std::size_t(count) + 1);
        std::vector<SortEntry> entries(static_cast<std::size_t>(count));
        for (qsizetype i = 0; i < count; ++i) {
            const std::size_t start = arena.size();
            keyStart[std::size_t(i)] = start;
            const std::size_t length = arena.append(collation, lines.at(i));
            entries[std::size_t(i)] = {keyPrefix(arena.at(start), length), quint32(i)};
        }
        keyStart[std::size_t(count)] = arena.size();

        // Keys end in their only zero byte, so equal prefixes that hold the
        // end of one key are equal keys.
        const auto keyOrder = [&](const SortEntry &a, const SortEntry &b) -> int {
            if (a.prefix != b.prefix)
                return a.prefix < b.prefix ? -1 : 1;
            const std::size_t aStart = keyStart[a.line], aLength = keyStart[a.line + 1] - aStart;
            const std::size_t bStart = keyStart[b.line], bLength = keyStart[b.line + 1] - bStart;
            if (aLength <= 8 || bLength <= 8)
                return 0;
            const int order = std::memcmp(arena.at(aStart + 8), arena.at(bStart + 8),
                                          std::min(aLength, bLength) - 8);
            if (order)
                return order;
            return aLength == bLength ? 0 : (aLength < bLength ? -1 : 1);
        };
        // Equal lines stay in list order, so the first of each group is kept.
        std::sort(entries.begin(), entries.end(), [&](const SortEntry &a, const SortEntry &b) {
            const int order = keyOrder(a, b);
            return order ? order < 0 : a.line < b.line;
        });

        kept.reserve(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (i == 0 || keyOrder(entries[i - 1], entries[i]) != 0)
                kept.push_back(entries[i].line);
        }
    }
    lines.keepOnly(kept);
}
