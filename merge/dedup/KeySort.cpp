#include "merge/dedup/KeySort.h"

#include "merge/base/PhaseWatch.h"
#include "merge/dedup/SortKeys.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <span>
#include <system_error>
#include <thread>

namespace {

using Entry = KeyOrder::Entry;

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

// A lambda, not a function: std::sort then inlines it.
constexpr auto chunkThenItem = [](const Entry &a, const Entry &b) {
    return a.chunk != b.chunk ? a.chunk < b.chunk : a.item < b.item;
};

// Entries sorted at once; longer ranges are first split around the middle of
// a sample, so that the stop request is asked between pieces of a few
// milliseconds. Each entry has an item of its own, so the order is total and
// the same whatever the split. Counts the entries done in the watch when
// counted (the first round; later rounds sort some of them again). False
// when the watch said stop.
constexpr std::size_t kSortPiece = 1 << 16;

bool sortInPieces(std::span<Entry> entries, PhaseWatch *watch, bool counted)
{
    if (!watch || entries.size() <= kSortPiece) {
        std::sort(entries.begin(), entries.end(), chunkThenItem);
        return !(watch && counted && watch->advance(entries.size()));
    }
    std::vector<std::span<Entry>> pending{entries};
    while (!pending.empty()) {
        const std::span<Entry> range = pending.back();
        pending.pop_back();
        if (range.size() <= kSortPiece) {
            std::sort(range.begin(), range.end(), chunkThenItem);
            if (counted ? watch->advance(range.size()) : watch->stopRequested())
                return false;
            continue;
        }
        if (watch->stopRequested())
            return false;
        constexpr std::size_t kSample = 31;
        Entry sample[kSample];
        for (std::size_t i = 0; i < kSample; ++i)
            sample[i] = range[i * (range.size() - 1) / (kSample - 1)];
        std::nth_element(sample, sample + kSample / 2, sample + kSample, chunkThenItem);
        const Entry pivot = sample[kSample / 2];
        // Half of the sample lies on either side, so neither part is empty.
        const auto split = std::partition(range.begin(), range.end(), [&pivot](const Entry &e) {
            return chunkThenItem(e, pivot);
        });
        const auto middle = std::size_t(split - range.begin());
        pending.push_back(range.first(middle));
        pending.push_back(range.subspan(middle));
    }
    return true;
}

// Marks a run of entries in key order, whose keys are equal up to depth:
// each is first of its group or has the key of the one before it.
void markGroups(std::span<Entry> run, const SortKeys &keys, std::size_t depth)
{
    for (std::size_t i = run.size(); i-- > 1;) {
        const quint32 a = run[i - 1].item, b = run[i].item;
        const std::size_t length = keys.length(a);
        const bool same = length == keys.length(b)
                          && std::memcmp(keys.key(a) + depth, keys.key(b) + depth,
                                         length - std::min(depth, length))
                                 == 0;
        run[i].chunk = same ? KeyOrder::kSameAsBefore : KeyOrder::kFirstOfGroup;
    }
    run[0].chunk = KeyOrder::kFirstOfGroup;
}

// Sorts by whole keys, eight bytes at a time: entries are ordered by their
// chunk, and each run of equal chunks that does not hold the keys' end is
// sorted again by the next eight bytes. Lines that share a long beginning
// (addresses, keywords) are then never compared byte by byte from the start
// again; a short run is sorted at once by the rest of its keys. Ties keep
// their order by item, so the first line of each group comes first. Leaves
// each entry's chunk saying whether it starts a group; false, the order
// unfinished, when the watch said stop.
bool sortByKey(std::span<Entry> entries, const SortKeys &keys, PhaseWatch *watch)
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
            for (auto entry = first; entry != last; ++entry) {
                entry->chunk =
                    keyChunk(keys.key(entry->item), keys.length(entry->item), range.depth);
                if (watch && (entry - first) % PhaseWatch::kStride == 0 && watch->stopRequested())
                    return false;
            }
        }
        if (!sortInPieces(entries.subspan(range.begin, range.end - range.begin), watch,
                          range.depth == 0))
            return false;
        for (std::size_t begin = range.begin; begin < range.end;) {
            std::size_t end = begin + 1;
            while (end < range.end && entries[end].chunk == entries[begin].chunk)
                ++end;
            const std::span<Entry> run = entries.subspan(begin, end - begin);
            const std::size_t depth = range.depth + 8;
            if (run.size() == 1 || chunkEndsKey(run[0].chunk)) {
                // One key, or keys that end here, all alike.
                run[0].chunk = KeyOrder::kFirstOfGroup;
                for (std::size_t i = 1; i < run.size(); ++i)
                    run[i].chunk = KeyOrder::kSameAsBefore;
            } else if (run.size() <= kShortRun) {
                // Each key goes on past depth: its chunk did not end it.
                std::sort(run.begin(), run.end(), [&](const Entry &a, const Entry &b) {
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
    return true;
}

// The same on two cores: the entries are split around a middle first chunk,
// so that each part holds whole runs of equal chunks and sorts on its own.
void sortByKeyInParallel(std::vector<Entry> &entries, const SortKeys &keys, PhaseWatch *watch)
{
    const std::size_t count = entries.size();
    if (std::thread::hardware_concurrency() < 2 || count < 2 * kLinesPerWorker) {
        sortByKey(entries, keys, watch);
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
                                      [middle](const Entry &e) { return e.chunk < middle; });
    const std::span<Entry> low(entries.begin(), split);
    const std::span<Entry> high(split, entries.end());
    std::exception_ptr failure;
    std::thread helper;
    try {
        helper = std::thread([&]() {
            try {
                sortByKey(high, keys, watch);
            } catch (...) {
                failure = std::current_exception();
            }
        });
    } catch (const std::system_error &) {
        sortByKey(high, keys, watch);
    }
    try {
        sortByKey(low, keys, watch);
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

KeyOrder::KeyOrder(const SortKeys &keys, PhaseWatch *watch)
    : m_entries(keys.count())
{
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        m_entries[i] = {keyChunk(keys.key(i), keys.length(i), 0), quint32(i)};
    sortByKeyInParallel(m_entries, keys, watch);
}

void KeyOrder::keepFirstOfEachGroup()
{
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].chunk == kFirstOfGroup)
            m_entries[kept++] = m_entries[i];
    }
    m_entries.resize(kept);
}
