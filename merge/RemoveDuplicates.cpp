#include "merge/RemoveDuplicates.h"

#include "merge/Collation.h"
#include "merge/LineList.h"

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

// Four UTF-16 units of ASCII characters with the capital letters made small:
// in each 16-bit lane, bit 7 of u + 0x3F is set from 'A' on and bit 7 of
// u + 0x25 from past 'Z' on; units below 0x80 never carry into the next lane.
constexpr quint64 kLanes = 0x0001000100010001ULL;

quint64 asciiLowered(quint64 word)
{
    const quint64 fromA = word + kLanes * (0x80 - 'A');
    const quint64 pastZ = word + kLanes * (0x80 - 'Z' - 1);
    return word | ((fromA & ~pastZ & (kLanes * 0x80)) >> 2);
}

// A line's hash, of its text as it stands, or, for a line of ASCII characters
// alone when asciiCaseFolds, with its capitals made small. Equal hashes are
// checked by comparing the lines, so the hash needs only to spread well.
struct LineHash {
    quint64 value;
    bool folded; // the line is ASCII alone and its case was left out
};

LineHash lineHash(QStringView line, bool asciiCaseFolds)
{
    constexpr quint64 kMultiplier = 0x9E3779B97F4A7C15ULL;
    const auto *bytes = reinterpret_cast<const unsigned char *>(line.utf16());
    std::size_t size = std::size_t(line.size()) * 2;
    quint64 exact = size * kMultiplier;
    quint64 lowered = exact;
    quint64 high = 0; // any bits of a unit at or above 0x80
    const auto add = [&](quint64 word) {
        high |= word & (kLanes * 0xFF80);
        exact = (exact ^ word) * kMultiplier;
        exact ^= exact >> 29;
        lowered = (lowered ^ asciiLowered(word)) * kMultiplier;
        lowered ^= lowered >> 29;
    };
    for (; size >= 8; size -= 8, bytes += 8) {
        quint64 word;
        std::memcpy(&word, bytes, 8);
        add(word);
    }
    if (size > 0) {
        quint64 word = 0;
        std::memcpy(&word, bytes, size);
        add(word);
    }
    const bool folded = asciiCaseFolds && high == 0;
    quint64 hash = folded ? lowered : exact;
    hash ^= hash >> 32;
    hash *= 0xD6E8FEB86659FD93ULL;
    return {hash ^ (hash >> 32), folded};
}

// Whether the lines are the same but for the case of ASCII letters; the
// first is of ASCII characters alone. Four units at a time, without a branch
// on each letter: lines that differ in case differ at every other letter.
bool sameButAsciiCase(QStringView asciiLine, QStringView other)
{
    if (asciiLine.size() != other.size())
        return false;
    const auto *a = reinterpret_cast<const char *>(asciiLine.utf16());
    const auto *b = reinterpret_cast<const char *>(other.utf16());
    const auto sameWords = [](quint64 asciiWord, quint64 word) {
        return (word & (kLanes * 0xFF80)) == 0 && asciiLowered(asciiWord) == asciiLowered(word);
    };
    std::size_t size = std::size_t(asciiLine.size()) * 2;
    for (; size >= 8; size -= 8, a += 8, b += 8) {
        quint64 wordA, wordB;
        std::memcpy(&wordA, a, 8);
        std::memcpy(&wordB, b, 8);
        if (!sameWords(wordA, wordB))
            return false;
    }
    quint64 wordA = 0, wordB = 0;
    std::memcpy(&wordA, a, size);
    std::memcpy(&wordB, b, size);
    return sameWords(wordA, wordB);
}

// The first line of each set of lines with identical text, in list order.
// Identical lines always fall into one group, whose first line in list order
// is the one kept, so the others need neither a sort key nor a place in the
// sort: in keyword and address lists they are most of the lines. When
// asciiCaseFolds (the collation tells ASCII letters apart only by more than
// their case), lines of ASCII characters alone that differ only in case are
// one set too.
std::vector<quint32> firstOfEachText(const LineList &lines, bool asciiCaseFolds)
{
    const auto count = std::size_t(lines.count());
    std::size_t capacity = 16;
    while (capacity < count + count / 2)
        capacity *= 2;
    struct Slot {
        quint32 hash;
        quint32 line;
    };
    constexpr quint32 kEmpty = UINT32_MAX;
    std::vector<Slot> table(capacity, Slot{0, kEmpty});
    const std::size_t mask = capacity - 1;
    std::vector<quint32> firsts;
    firsts.reserve(count);
    // The table and the text are far larger than the caches. Each line's slot
    // is fetched 16 lines ahead; where the slot already holds a line with the
    // same hash (most often the line this one repeats), that line's place and
    // then its text are fetched 8 and 4 lines ahead. The memory waits then
    // overlap instead of adding up; what is fetched is only a guess, the
    // lines are still taken in order below.
    constexpr std::size_t kSlotAhead = 16, kBoundsAhead = 8, kTextAhead = 4;
    constexpr std::size_t kWindow = 32; // a power of two above kSlotAhead
    LineHash hashes[kWindow];
    quint32 likelyMatch[kWindow];
    std::fill(std::begin(likelyMatch), std::end(likelyMatch), kEmpty);
    const auto shortHash = [](quint64 full) { return quint32(full ^ (full >> 32)); };
    const auto hashAhead = [&](std::size_t j) {
        hashes[j % kWindow] = lineHash(lines.at(qsizetype(j)), asciiCaseFolds);
        __builtin_prefetch(&table[hashes[j % kWindow].value & mask]);
    };
    for (std::size_t j = 0; j < std::min(count, kSlotAhead); ++j)
        hashAhead(j);
    for (std::size_t i = 0; i < count; ++i) {
        if (i + kSlotAhead < count)
            hashAhead(i + kSlotAhead);
        if (i + kBoundsAhead < count) {
            const std::size_t k = (i + kBoundsAhead) % kWindow;
            const Slot &slot = table[hashes[k].value & mask];
            likelyMatch[k] = kEmpty;
            if (slot.line != kEmpty && slot.hash == shortHash(hashes[k].value)) {
                likelyMatch[k] = slot.line;
                lines.prefetchBounds(slot.line);
            }
        }
        if (i + kTextAhead < count && likelyMatch[(i + kTextAhead) % kWindow] != kEmpty)
            lines.prefetchText(likelyMatch[(i + kTextAhead) % kWindow]);

        const QStringView line = lines.at(qsizetype(i));
        const quint64 fullHash = hashes[i % kWindow].value;
        const bool folded = hashes[i % kWindow].folded;
        const quint32 hash = shortHash(fullHash);
        for (std::size_t slot = fullHash & mask;; slot = (slot + 1) & mask) {
            Slot &probe = table[slot];
            if (probe.line == kEmpty) {
                probe = {hash, quint32(i)};
                firsts.push_back(quint32(i));
                break;
            }
            if (probe.hash == hash
                && (folded ? sameButAsciiCase(line, lines.at(probe.line))
                           : lines.at(probe.line) == line))
                break;
        }
    }
    return firsts;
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
        std::vector<quint32> candidates = firstOfEachText(lines, collation.ignoresAsciiCase());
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
