#pragma once

#include <QtGlobal>

#include <cstddef>
#include <vector>

class PhaseWatch;
class SortKeys;

// The lines of one chunk in the order of their sort keys, in groups of equal
// keys, each group led by the line that came first in the chunk. One chunk is
// sorted alone: all of a list's lines in memory, or one run of an external
// sort, whose groups are then merged with those of the other runs.
class KeyOrder {
public:
    // Sorts the lines of keys by whole keys, on two cores where there are
    // enough of them. Throws std::bad_alloc. With a watch, counts the entries
    // sorted there and ends early, the order unfinished, when it says stop.
    explicit KeyOrder(const SortKeys &keys, PhaseWatch *watch = nullptr);

    std::size_t count() const { return m_entries.size(); }
    // The number of the i-th line in key order, as SortKeys numbers it.
    std::size_t item(std::size_t i) const { return m_entries[i].item; }
    // Whether the i-th line's key differs from that of the one before it.
    bool startsGroup(std::size_t i) const { return m_entries[i].chunk == kFirstOfGroup; }

    // Keeps the first line of each group alone, in order; the keys are not
    // needed for it, so they can go first.
    void keepFirstOfEachGroup();

    // What the sort moves: eight key bytes, taken at the depth the sort has
    // reached, decide the comparisons without a trip into the keys. Packed to
    // twelve bytes: there is one per distinct line. Once sorted, the chunk
    // says whether the entry starts a group.
#pragma pack(push, 4)
    struct Entry {
        quint64 chunk;
        quint32 item;
    };
#pragma pack(pop)
    static constexpr quint64 kFirstOfGroup = 0;
    static constexpr quint64 kSameAsBefore = 1;
    static_assert(sizeof(Entry) == 12);

private:
    std::vector<Entry> m_entries;
};
