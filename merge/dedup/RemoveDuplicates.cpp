#include "merge/dedup/RemoveDuplicates.h"

#include "merge/base/PhaseWatch.h"
#include "merge/dedup/Collation.h"
#include "merge/dedup/IdenticalLines.h"
#include "merge/dedup/KeySort.h"
#include "merge/dedup/LineSource.h"
#include "merge/dedup/SortKeys.h"
#include "merge/dedup/TooManyLines.h"
#include "merge/text/LineList.h"

#include <QRandomGenerator>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Runs the phases, each on worker threads while the calling thread pumps (a
// window stays alive through seconds of sorting), and reports from the
// calling thread how far they have come: the three phases (identical lines,
// keys, sort) each a third of the whole. Short lists run here: a thread
// costs more than they take.
class Phases {
public:
    Phases(const RunControl &control, std::size_t lines)
        : m_control(control)
        , m_watch(control.stop)
        , m_lines(lines)
        , m_pumped(control.pump && lines >= kLinesPerWorker)
    {
    }

    static constexpr int kSteps = 3;

    PhaseWatch &watch() { return m_watch; }

    template<class Work> auto run(int step, std::size_t items, Work &&work)
    {
        m_watch.restart();
        report(step, items);
        if (!m_pumped)
            return work();
        return m_control.whilePumping(std::forward<Work>(work),
                                      [&, step, items] { report(step, items); });
    }

    void reportDone() const { report(kSteps, 0); }

private:
    void report(int step, std::size_t items) const
    {
        const double part = items ? double(std::min(m_watch.done(), items)) / double(items) : 0;
        const auto scale = qint64(m_lines);
        m_control.progress(RunPhase::RemovingDuplicates, qint64((step + part) * double(scale)),
                           kSteps * scale);
    }

    const RunControl &m_control;
    PhaseWatch m_watch;
    std::size_t m_lines;
    bool m_pumped;
};

// The lines of the source in key order, the first of each group alone; none
// when control says stop once the keys are made. The keys go before this
// returns, so that they and the list of kept lines are never held together.
std::optional<KeyOrder> firstOfEachGroup(const LineSource &source, const Collation &collation,
                                         const RunControl &control, Phases &phases)
{
    std::optional<SortKeys> keys;
    phases.run(1, source.count(), [&] { keys.emplace(source, collation, &phases.watch()); });
    if (control.checkpoint())
        return std::nullopt;
    std::optional<KeyOrder> order;
    phases.run(2, source.count(), [&] {
        order.emplace(*keys, &phases.watch());
        order->keepFirstOfEachGroup();
        keys.reset();
    });
    return order;
}

} // namespace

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
    // Asked here, once: the workers share the collation.
    const bool asciiCaseFolds = collation.ignoresAsciiCase();
    Phases phases(control, std::size_t(lines.count()));
    std::vector<quint32> candidates = phases.run(0, std::size_t(lines.count()), [&] {
        return firstOfEachText(lines, asciiCaseFolds, hashSeed, nullptr, &phases.watch());
    });
    if (control.checkpoint())
        return RunOutcome::Stopped;
    const LineSource source(lines, candidates);
    std::optional<KeyOrder> order = firstOfEachGroup(source, collation, control, phases);
    if (!order || control.checkpoint())
        return RunOutcome::Stopped;
    // Moving tens of millions of lines takes a moment too.
    phases.run(Phases::kSteps, 0, [&] {
        std::vector<qsizetype> kept(order->count());
        for (std::size_t i = 0; i < kept.size(); ++i)
            kept[i] = source.position(order->item(i));
        order.reset();
        candidates = {};
        lines.keepOnly(kept);
    });
    phases.reportDone();
    return RunOutcome::Done;
}
