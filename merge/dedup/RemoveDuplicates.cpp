#include "merge/dedup/RemoveDuplicates.h"

#include "merge/dedup/Collation.h"
#include "merge/dedup/IdenticalLines.h"
#include "merge/dedup/KeySort.h"
#include "merge/dedup/LineSource.h"
#include "merge/dedup/SortKeys.h"
#include "merge/dedup/TooManyLines.h"
#include "merge/text/LineList.h"

#include <QRandomGenerator>

#include <optional>
#include <vector>

namespace {

// The lines of the source in key order, the first of each group alone; none
// when control says stop once the keys are made. The keys go before this
// returns, so that they and the list of kept lines are never held together.
std::optional<KeyOrder> firstOfEachGroup(const LineSource &source, const Collation &collation,
                                         const RunControl &control)
{
    const SortKeys keys(source, collation);
    if (control.checkpoint())
        return std::nullopt;
    KeyOrder order(keys);
    order.keepFirstOfEachGroup();
    return order;
}

} // namespace

void RemoveDuplicateLines(LineList &lines)
{
    RemoveDuplicateLines(lines, RunControl{});
}

void RemoveDuplicateLines(LineList &lines, const Collation &collation)
{
    RemoveDuplicateLines(lines, collation, RunControl{});
}

void RemoveDuplicateLines(LineList &lines, const Collation &collation, quint64 hashSeed)
{
    RemoveDuplicateLines(lines, collation, hashSeed, RunControl{});
}

RunOutcome RemoveDuplicateLines(LineList &lines, const RunControl &control)
{
    const Collation collation = Collation::forUserLocale();
    return RemoveDuplicateLines(lines, collation, control);
}

RunOutcome RemoveDuplicateLines(LineList &lines, const Collation &collation,
                                const RunControl &control)
{
    return RemoveDuplicateLines(lines, collation, QRandomGenerator::system()->generate64(),
                                control);
}

RunOutcome RemoveDuplicateLines(LineList &lines, const Collation &collation, quint64 hashSeed,
                                const RunControl &control)
{
    refuseTooManyLines(lines.count());
    if (control.checkpoint())
        return RunOutcome::Stopped;

    std::vector<qsizetype> kept;
    {
        const std::vector<quint32> candidates =
            firstOfEachText(lines, collation.ignoresAsciiCase(), hashSeed);
        if (control.checkpoint())
            return RunOutcome::Stopped;
        const LineSource source(lines, candidates);
        std::optional<KeyOrder> order = firstOfEachGroup(source, collation, control);
        if (!order || control.checkpoint())
            return RunOutcome::Stopped;
        kept.resize(order->count());
        for (std::size_t i = 0; i < kept.size(); ++i)
            kept[i] = source.position(order->item(i));
    }
    lines.keepOnly(kept);
    return RunOutcome::Done;
}
