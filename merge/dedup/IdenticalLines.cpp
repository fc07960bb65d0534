#include "merge/dedup/IdenticalLines.h"

#include "merge/base/PhaseWatch.h"
#include "merge/text/LineList.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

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

// Inlined into the loop of firstOfEachText, where a call for each line was
// measurable.
[[gnu::always_inline]] inline LineHash hashOfLine(QStringView line, bool asciiCaseFolds,
                                                  quint64 seed)
{
    constexpr quint64 kMultiplier = 0x9E3779B97F4A7C15ULL;
    const auto *bytes = reinterpret_cast<const unsigned char *>(line.utf16());
    std::size_t size = std::size_t(line.size()) * 2;
    quint64 exact = seed ^ (size * kMultiplier);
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
    // MurmurHash3's 64-bit finaliser: every bit of the state, and so of the
    // seed, reaches the low bits that pick the slot. With a lighter one, lines
    // made to collide under one seed still crowded together under its
    // complement.
    hash ^= hash >> 33;
    hash *= 0xFF51AFD7ED558CCDULL;
    hash ^= hash >> 33;
    hash *= 0xC4CEB9FE1A85EC53ULL;
    return {hash ^ (hash >> 33), folded};
}

} // namespace

LineHash lineHash(QStringView line, bool asciiCaseFolds, quint64 seed)
{
    return hashOfLine(line, asciiCaseFolds, seed);
}

namespace {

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

} // namespace

// Identical lines always fall into one group, whose first line in list order
// is the one kept, so the others need neither a sort key nor a place in the
// sort: in keyword and address lists they are most of the lines.
std::vector<quint32> firstOfEachText(const LineList &lines, bool asciiCaseFolds, quint64 seed,
                                     IdenticalLineStats *stats, PhaseWatch *watch)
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
    std::size_t probes = 0, keptUnchecked = 0;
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
        hashes[j % kWindow] = hashOfLine(lines.at(qsizetype(j)), asciiCaseFolds, seed);
        __builtin_prefetch(&table[hashes[j % kWindow].value & mask]);
    };
    for (std::size_t j = 0; j < std::min(count, kSlotAhead); ++j)
        hashAhead(j);
    for (std::size_t i = 0; i < count; ++i) {
        if (watch && watch->stopAt(i))
            break;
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
        std::size_t tries = 0;
        for (std::size_t slot = fullHash & mask;; slot = (slot + 1) & mask) {
            ++tries;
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
            if (tries == kMaxProbes) {
                firsts.push_back(quint32(i));
                ++keptUnchecked;
                break;
            }
        }
        probes += tries;
    }
    if (stats)
        *stats = {probes, keptUnchecked};
    return firsts;
}
