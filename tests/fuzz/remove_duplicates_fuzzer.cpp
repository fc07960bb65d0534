// Duplicate removal for any lines: the result is in the collation's strict
// order, every line has its equal in it, and of each group of equal lines the
// first in the list's order is kept with its own text, whatever the seed of
// the lines' hash. Checked with the collation's plain comparison, not the
// sort keys the removal uses. Within a budget of a few KiB, sorted in runs on
// disk, it keeps the same lines in the same order.

#include "FuzzSupport.h"

#include "merge/dedup/Collation.h"
#include "merge/dedup/DuplicateRemover.h"
#include "merge/dedup/RemoveDuplicates.h"
#include "merge/text/LineList.h"
#include "tests/support/RemoveDuplicateLines.h"

#include <algorithm>
#include <cstdint>
#include <memory>

namespace {

const Collation &collationFor(uint8_t pick)
{
    static const char *const locales[] = {"zh_CN", "en_US", "", "de_DE", "ja_JP", "th_TH"};
    static std::unique_ptr<Collation> collations[std::size(locales)];
    const size_t i = pick % std::size(locales);
    if (!collations[i])
        collations[i] = std::make_unique<Collation>(QByteArray(locales[i]));
    return *collations[i];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const Collation &collation = collationFor(data[0]);
    // Bit 7 of the first byte: the text as UTF-8 (words, letters in either
    // case come up often) rather than as UTF-16 units.
    const QByteArrayView rest(data + 1, qsizetype(size - 1));
    const QString text = data[0] & 0x80 ? QString::fromUtf8(rest) : unitsOf(rest);
    LineList lines;
    splitIntoLines(text, lines);
    LineList kept = lines;
    RemoveDuplicateLines(kept, collation);

    // The hash's seed changes nothing of what is kept: one fixed seed, one
    // that the input picks; a run that is never asked to stop ends Done.
    for (const quint64 seed : {quint64(0), quint64(size) * 0x9E3779B97F4A7C15ULL}) {
        LineList seeded = lines;
        FUZZ_CHECK(RemoveDuplicateLines(seeded, collation, seed, RunControl{}) == RunOutcome::Done);
        FUZZ_CHECK(seeded.count() == kept.count());
        for (qsizetype i = 0; i < kept.count(); ++i)
            FUZZ_CHECK(seeded[i] == kept[i]);
    }

    // Fed as one text and as lines, the budget picked by the input: most
    // inputs then spill in several runs.
    const qint64 budget = 4096 + qint64(size % 4) * 2048;
    for (const bool asText : {false, true}) {
        const RunControl control;
        DuplicateRemover remover(collation, budget, scratchFolder(), control);
        if (asText) {
            FUZZ_CHECK(remover.addText(text));
        } else {
            for (const QStringView line : lines)
                FUZZ_CHECK(remover.addLine(line));
        }
        qsizetype at = 0;
        FUZZ_CHECK(remover.finish([&](QStringView line) {
            FUZZ_CHECK(at < kept.count() && kept[at] == line);
            ++at;
        }) == RunOutcome::Done);
        FUZZ_CHECK(at == kept.count());
    }

    for (qsizetype i = 0; i + 1 < kept.count(); ++i)
        FUZZ_CHECK(collation.compare(kept[i], kept[i + 1]) < 0);
    std::vector<bool> seen(size_t(kept.count()), false);
    for (const QStringView line : lines) {
        qsizetype low = 0;
        qsizetype high = kept.count();
        while (low < high) {
            const qsizetype middle = (low + high) / 2;
            if (collation.compare(kept[middle], line) < 0)
                low = middle + 1;
            else
                high = middle;
        }
        FUZZ_CHECK(low < kept.count() && collation.compare(kept[low], line) == 0);
        // The first line of its group is the one kept.
        if (!seen[size_t(low)]) {
            seen[size_t(low)] = true;
            FUZZ_CHECK(kept[low] == line);
        }
    }
    FUZZ_CHECK(std::all_of(seen.begin(), seen.end(), [](bool b) { return b; }));
    return 0;
}
