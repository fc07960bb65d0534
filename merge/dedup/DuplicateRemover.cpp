#include "merge/dedup/DuplicateRemover.h"

#include "merge/base/PhaseWatch.h"
#include "merge/dedup/Collation.h"
#include "merge/dedup/RemoveDuplicates.h"
#include "merge/dedup/SortedRuns.h"

#include <QRandomGenerator>

#include <algorithm>

namespace {

// What sorting takes for each line beside its text and key: its end in the
// list (8 bytes), up to three slots of the identical-lines table (24), its
// number among the candidates (4), where its key starts (8), its sort entry
// (12), its place among the kept lines (8), and the key's own ending and
// level bytes.
constexpr double kBytesPerLine = 72;
// Sort keys of the collations in use run to about 2 to 3 bytes a character
// (Chinese, at secondary strength); reckoned high until a run has measured
// them.
constexpr double kFirstKeyBytesPerChar = 4;

// Where a piece of text may end so that its lines are those of the whole
// text: just after a line break at or before at, and never between the CR
// and the LF of a CR LF. 0 when there is none.
qsizetype cutAfterBreak(QStringView text, qsizetype at)
{
    for (qsizetype j = std::min(at, text.size()) - 1; j >= 0; --j) {
        if (text[j] == u'\n')
            return j + 1;
        if (text[j] == u'\r')
            return j + 1 < text.size() && text[j + 1] == u'\n' ? j + 2 : j + 1;
    }
    return 0;
}

// The end of the line that holds position at: just after its break, or the
// end of the text.
qsizetype endOfLine(QStringView text, qsizetype at)
{
    for (qsizetype j = at; j < text.size(); ++j) {
        if (text[j] == u'\n')
            return j + 1;
        if (text[j] == u'\r')
            return j + 1 < text.size() && text[j + 1] == u'\n' ? j + 2 : j + 1;
    }
    return text.size();
}

} // namespace

DuplicateRemover::DuplicateRemover(const Collation &collation, qint64 budget,
                                   const QString &spillFolder, const RunControl &control)
    : m_collation(collation)
    , m_control(control)
    , m_spillFolder(spillFolder)
    , m_budget(std::max<qint64>(budget, 4096))
    , m_bufferBytes(std::clamp<std::size_t>(std::size_t(m_budget / 16), 1024, 4 << 20))
    , m_keyBytesPerChar(kFirstKeyBytesPerChar)
{
    // Asked here, once, before workers share the collation.
    collation.ignoresAsciiCase();
}

DuplicateRemover::~DuplicateRemover() = default;

qint64 DuplicateRemover::chunkCost(qint64 lines, qint64 chars) const
{
    return qint64(double(lines) * kBytesPerLine + double(chars) * (2 + m_keyBytesPerChar));
}

bool DuplicateRemover::addLine(QStringView line)
{
    const qint64 limit = m_budget - qint64(m_bufferBytes);
    if (m_lines.count() > 0
        && chunkCost(m_lines.count() + 1, m_lines.characterCount() + line.size()) > limit
        && !spill())
        return false;
    m_lines.append(line);
    return true;
}

bool DuplicateRemover::addText(QStringView text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text = text.first(nul);
    const qint64 limit = m_budget - qint64(m_bufferBytes);
    while (!text.isEmpty()) {
        const qint64 room = limit - chunkCost(m_lines.count(), m_lines.characterCount());
        const double lineLength =
            m_lines.count() > 0
                ? std::max(1.0, double(m_lines.characterCount()) / double(m_lines.count()))
                : 8.0;
        const double perChar = 2 + m_keyBytesPerChar + kBytesPerLine / lineLength;
        const auto fits = qsizetype(std::max(0.0, double(room) / perChar));
        if (fits >= text.size()) {
            splitIntoLines(text, m_lines);
            break;
        }
        qsizetype cut = cutAfterBreak(text, fits);
        if (cut == 0) {
            if (m_lines.count() > 0) {
                if (!spill())
                    return false;
                continue;
            }
            // One line longer than the budget: it goes alone.
            cut = endOfLine(text, fits);
        }
        splitIntoLines(text.first(cut), m_lines);
        text = text.sliced(cut);
        if (!spill())
            return false;
    }
    if (m_lines.count() > 0 && chunkCost(m_lines.count(), m_lines.characterCount()) > limit)
        return spill();
    return true;
}

bool DuplicateRemover::spill()
{
    if (!m_runs)
        m_runs = std::make_unique<SortedRuns>(m_spillFolder, m_bufferBytes);
    PhaseWatch watch(m_control.stop);
    const quint64 seed = QRandomGenerator::system()->generate64();
    // In lines: those of the runs before, and of this chunk about a third of
    // what its three phases (identical lines, keys, sort) have counted.
    const auto report = [&] {
        m_control.progress(RunPhase::SpillingRuns, qint64(m_firstPosition + watch.done() / 3), 0);
    };
    report();
    const bool whole = m_control.whilePumping(
        [&] { return m_runs->addRun(m_lines, m_firstPosition, m_collation, seed, watch); }, report);
    if (!whole)
        return false;
    m_firstPosition += quint64(m_lines.count());
    m_lines.clear();
    if (m_runs->lineChars() > 0)
        m_keyBytesPerChar =
            std::max(m_keyBytesPerChar, double(m_runs->keyBytes()) / double(m_runs->lineChars()));
    return !m_control.checkpoint();
}

RunOutcome DuplicateRemover::finish(const std::function<void(QStringView)> &sink)
{
    if (!m_runs) {
        const RunOutcome outcome = RemoveDuplicateLines(m_lines, m_collation, m_control);
        if (outcome != RunOutcome::Done)
            return outcome;
        for (const QStringView line : std::as_const(m_lines))
            sink(line);
        return RunOutcome::Done;
    }
    if (m_lines.count() > 0 && !spill())
        return RunOutcome::Stopped;
    return m_runs->merge(std::size_t(m_budget / 2), sink, m_control);
}
