#include "merge/RemoveDuplicates.h"

#include "merge/Collation.h"
#include "merge/IdenticalLines.h"
#include "merge/LineList.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <span>
#include <system_error>
#include <thread>
#include <utility>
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

// Lines per worker below which another thread costs more than it saves.
constexpr std::size_t kLinesPerWorker = 16384;

// The keys of all items. Making them is most of the work of duplicate
// removal, so it is spread over the cores: each worker, with a collator of
// its own, fills its own arena with one slice of the items. The arenas stay
// apart: joining them would hold the keys twice for a moment.
class SortKeys {
public:
    SortKeys(const LineList &lines, const std::vector<quint32> &items, const Collation &collation);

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
};

SortKeys::SortKeys(const LineList &lines, const std::vector<quint32> &items,
                   const Collation &collation)
{
    const std::size_t count = items.size();
    const std::size_t cores = std::max(1U, std::thread::hardware_concurrency());
    const std::size_t workers =
        std::clamp<std::size_t>(count / kLinesPerWorker, 1, std::min<std::size_t>(cores, 16));
    m_sliceSize = std::max<std::size_t>(1, (count + workers - 1) / workers);
    m_arenas = std::vector<KeyArena>(workers);
    m_starts.assign(count + workers, 0);
    std::vector<std::exception_ptr> failures(workers);
    const auto work = [&](std::size_t worker) {
        try {
            const Collation own(collation);
            KeyArena &arena = m_arenas[worker];
            const std::size_t begin = std::min(count, worker * m_sliceSize);
            const std::size_t end = std::min(count, begin + m_sliceSize);
            for (std::size_t i = begin; i < end; ++i) {
                m_starts[i + worker] = arena.size();
                arena.append(own, lines.at(items[i]));
            }
            m_starts[end + worker] = arena.size();
        } catch (...) {
            failures[worker] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(workers);
    for (std::size_t worker = 1; worker < workers; ++worker) {
        try {
            threads.emplace_back(work, worker);
        } catch (...) {
            // No thread to be had: this slice is made here instead.
            work(worker);
        }
    }
    work(0);
    for (std::thread &thread : threads)
        thread.join();
    for (const std::exception_ptr &failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
}

// What the sort moves: eight key bytes, taken at the depth the sort has
// reached, decide the comparisons without a trip into the arena. Packed to
// twelve bytes: there is one per distinct line.
#pragma pack(push, 4)
struct SortEntry {
    quint64 chunk;
    quint32 item;
};
#pragma pack(pop)
static_assert(sizeof(SortEntry) == 12);

// Key bytes [depth, depth + 8) as a big-endian number, zero past the key's end.
quint64 keyChunk(const quint8 *key, std::size_t length, std::size_t depth)
{
    quint64 chunk = 0;
    for (std::size_t i = depth; i < depth + 8; ++i)
        chunk = (chunk << 8) | (i < length ? key[i] : 0);
    return chunk;
}

// A key ends in its only zero byte, so a chunk whose last byte is zero holds
// the end of the key.
bool chunkEndsKey(quint64 chunk)
{
    return (chunk & 0xFF) == 0;
}

// After the sort, the chunk of each entry says whether its key is that of
// the entry before it, as found on the way.
constexpr quint64 kFirstOfGroup = 0;
constexpr quint64 kSameAsBefore = 1;

// Marks a run of entries in key order, whose keys are equal up to depth:
// each is first of its group or has the key of the one before it.
void markGroups(std::span<SortEntry> run, const SortKeys &keys, std::size_t depth)
{
    for (std::size_t i = run.size(); i-- > 1;) {
        const quint32 a = run[i - 1].item, b = run[i].item;
        const std::size_t length = keys.length(a);
        const bool same = length == keys.length(b)
                          && std::memcmp(keys.key(a) + depth, keys.key(b) + depth,
                                         length - std::min(depth, length))
                                 == 0;
        run[i].chunk = same ? kSameAsBefore : kFirstOfGroup;
    }
    run[0].chunk = kFirstOfGroup;
}

// Sorts by whole keys, eight bytes at a time: entries are ordered by their
// chunk, and each run of equal chunks that does not hold the keys' end is
// sorted again by the next eight bytes. Lines that share a long beginning
// (addresses, keywords) are then never compared byte by byte from the start
// again; a short run is sorted at once by the rest of its keys. Ties keep
// list order, so the first line of each group comes first. Leaves each
// entry's chunk saying whether it starts a group.
void sortByKey(std::span<SortEntry> entries, const SortKeys &keys)
{
    struct Range {
        std::size_t begin, end, depth;
    };
    // Below this many entries, sorting by the rest of the keys costs less
    // than another round of chunks.
    constexpr std::size_t kShortRun = 16;
    // An explicit stack: a very long shared beginning must not exhaust the
    // call stack.
    std::vector<Range> pending{{0, entries.size(), 0}};
    while (!pending.empty()) {
        const Range range = pending.back();
        pending.pop_back();
        const auto first = entries.begin() + std::ptrdiff_t(range.begin);
        const auto last = entries.begin() + std::ptrdiff_t(range.end);
        if (range.depth > 0) {
            for (auto entry = first; entry != last; ++entry)
                entry->chunk =
                    keyChunk(keys.key(entry->item), keys.length(entry->item), range.depth);
        }
        std::sort(first, last, [](const SortEntry &a, const SortEntry &b) {
            return a.chunk != b.chunk ? a.chunk < b.chunk : a.item < b.item;
        });
        for (std::size_t begin = range.begin; begin < range.end;) {
            std::size_t end = begin + 1;
            while (end < range.end && entries[end].chunk == entries[begin].chunk)
                ++end;
            const std::span<SortEntry> run = entries.subspan(begin, end - begin);
            const std::size_t depth = range.depth + 8;
            if (run.size() == 1 || chunkEndsKey(run[0].chunk)) {
                // One key, or keys that end here, all alike.
                run[0].chunk = kFirstOfGroup;
                for (std::size_t i = 1; i < run.size(); ++i)
                    run[i].chunk = kSameAsBefore;
            } else if (run.size() <= kShortRun) {
                // Each key goes on past depth: its chunk did not end it.
                std::sort(run.begin(), run.end(), [&](const SortEntry &a, const SortEntry &b) {
                    const std::size_t lengthA = keys.length(a.item) - depth;
                    const std::size_t lengthB = keys.length(b.item) - depth;
                    const int order =
                        std::memcmp(keys.key(a.item) + depth, keys.key(b.item) + depth,
                                    std::min(lengthA, lengthB));
                    if (order != 0)
                        return order < 0;
                    return lengthA != lengthB ? lengthA < lengthB : a.item < b.item;
                });
                markGroups(run, keys, depth);
            } else {
                pending.push_back({begin, end, depth});
            }
            begin = end;
        }
    }
}

// The same on two cores: the entries are split around a middle first chunk,
// so that each part holds whole runs of equal chunks and sorts on its own.
void sortByKeyInParallel(std::vector<SortEntry> &entries, const SortKeys &keys)
{
    const std::size_t count = entries.size();
    if (std::thread::hardware_concurrency() < 2 || count < 2 * kLinesPerWorker) {
        sortByKey(entries, keys);
        return;
    }
    // The middle of a sample of evenly spread entries.
    std::vector<quint64> sample;
    for (std::size_t i = 0; i < count; i += count / 1024) {
        // By value: the packed entry's chunk is not aligned for a reference.
        const quint64 chunk = entries[i].chunk;
        sample.push_back(chunk);
    }
    std::nth_element(sample.begin(), sample.begin() + std::ptrdiff_t(sample.size() / 2),
                     sample.end());
    const quint64 middle = sample[sample.size() / 2];
    const auto split = std::partition(entries.begin(), entries.end(),
                                      [middle](const SortEntry &e) { return e.chunk < middle; });
    const std::span<SortEntry> low(entries.begin(), split);
    const std::span<SortEntry> high(split, entries.end());
    std::exception_ptr failure;
    std::thread helper;
    try {
        helper = std::thread([&]() {
            try {
                sortByKey(high, keys);
            } catch (...) {
                failure = std::current_exception();
            }
        });
    } catch (const std::system_error &) {
        sortByKey(high, keys);
    }
    try {
        sortByKey(low, keys);
    } catch (...) {
        if (helper.joinable())
            helper.join();
        throw;
    }
    if (helper.joinable())
        helper.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace

void RemoveDuplicateLines(LineList &lines)
{
    const Collation collation = Collation::forUserLocale();
    RemoveDuplicateLines(lines, collation);
}

void RemoveDuplicateLines(LineList &lines, const Collation &collation)
{
    RemoveDuplicateLines(lines, collation, QRandomGenerator::system()->generate64());
}

void RemoveDuplicateLines(LineList &lines, const Collation &collation, quint64 hashSeed)
{
    const qsizetype count = lines.count();
    if (count > qsizetype(UINT32_MAX))
        throw std::bad_alloc();

    std::vector<qsizetype> kept;
    {
        std::vector<quint32> candidates =
            firstOfEachText(lines, collation.ignoresAsciiCase(), hashSeed);
        const std::size_t items = candidates.size();
        std::vector<SortEntry> entries(items);
        std::size_t keptCount = 0;
        {
            const SortKeys keys(lines, candidates, collation);
            for (std::size_t i = 0; i < items; ++i)
                entries[i] = {keyChunk(keys.key(i), keys.length(i), 0), quint32(i)};

            sortByKeyInParallel(entries, keys);

            // The first of each group, gathered at the front of the entries,
            // so that the keys can go before the list of kept lines is made.
            for (std::size_t i = 0; i < items; ++i) {
                if (entries[i].chunk == kFirstOfGroup)
                    entries[keptCount++].item = entries[i].item;
            }
        }
        kept.resize(keptCount);
        for (std::size_t i = 0; i < keptCount; ++i)
            kept[i] = candidates[entries[i].item];
    }
    lines.keepOnly(kept);
}
