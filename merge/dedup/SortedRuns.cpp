#include "merge/dedup/SortedRuns.h"

#include "merge/base/PhaseWatch.h"
#include "merge/dedup/Collation.h"
#include "merge/dedup/IdenticalLines.h"
#include "merge/dedup/KeySort.h"
#include "merge/dedup/LineSource.h"
#include "merge/dedup/SortKeys.h"
#include "merge/dedup/TooManyLines.h"
#include "merge/text/LineList.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <span>

namespace {

// A record: line length in UTF-16 units and key length (with its zero byte),
// the line's position in the input, the line, the key, then padding to a
// multiple of eight bytes, so that each record, and the line in it, is
// aligned in the reader's buffer.
struct RecordHead {
    quint32 lineUnits;
    quint32 keyLength;
    quint64 position;
};
static_assert(sizeof(RecordHead) == 16);

std::size_t paddedRecordSize(std::size_t lineUnits, std::size_t keyLength)
{
    return (sizeof(RecordHead) + lineUnits * 2 + keyLength + 7) & ~std::size_t(7);
}

// Writes one record.
void writeRecord(SpillFile &file, QStringView line, const quint8 *key, std::size_t keyLength,
                 quint64 position)
{
    static constexpr char kPadding[8] = {};
    const RecordHead head{quint32(line.size()), quint32(keyLength), position};
    file.write(&head, sizeof head);
    file.write(line.utf16(), std::size_t(line.size()) * 2);
    file.write(key, keyLength);
    const std::size_t size = sizeof head + std::size_t(line.size()) * 2 + keyLength;
    file.write(kPadding, paddedRecordSize(head.lineUnits, head.keyLength) - size);
}

} // namespace

// One run read in order through a buffer; the current record stays valid
// until next().
class SortedRuns::RunReader {
public:
    RunReader(const SpillFile &file, quint64 begin, quint64 end, std::size_t bufferBytes)
        : m_file(file)
        , m_next(begin)
        , m_end(end)
        , m_buffer(std::max<std::size_t>(bufferBytes / 8, 64))
    {
    }

    bool next()
    {
        m_at += m_recordSize;
        if (!ensure(sizeof(RecordHead)))
            return false;
        std::memcpy(&m_head, bytes() + m_at, sizeof m_head);
        m_recordSize = paddedRecordSize(m_head.lineUnits, m_head.keyLength);
        ensure(m_recordSize);
        return true;
    }
    const quint8 *key() const
    {
        return reinterpret_cast<const quint8 *>(bytes() + m_at + sizeof(RecordHead))
               + m_head.lineUnits * 2;
    }
    std::size_t keyLength() const { return m_head.keyLength; }
    quint64 position() const { return m_head.position; }
    QStringView line() const
    {
        return QStringView(reinterpret_cast<const char16_t *>(bytes() + m_at + sizeof(RecordHead)),
                           qsizetype(m_head.lineUnits));
    }

    // Whether a's record comes after b's: by key, then by input position.
    static bool after(const RunReader *a, const RunReader *b)
    {
        const int order = std::memcmp(a->key(), b->key(), std::min(a->keyLength(), b->keyLength()));
        if (order != 0)
            return order > 0;
        if (a->keyLength() != b->keyLength())
            return a->keyLength() > b->keyLength();
        return a->position() > b->position();
    }

private:
    const char *bytes() const { return reinterpret_cast<const char *>(m_buffer.data()); }

    // Whether size bytes from m_at are in the buffer, reading on when not.
    bool ensure(std::size_t size)
    {
        if (m_filled - m_at >= size)
            return true;
        if (m_next >= m_end)
            return false;
        const std::size_t kept = m_filled - m_at;
        std::memmove(m_buffer.data(), bytes() + m_at, kept);
        m_at = 0;
        m_filled = kept;
        const std::size_t room = std::max(size, m_buffer.size() * 8);
        if (room > m_buffer.size() * 8)
            m_buffer.resize((room + 7) / 8);
        const std::size_t wanted =
            std::size_t(std::min<quint64>(m_end - m_next, m_buffer.size() * 8 - m_filled));
        const std::size_t got =
            m_file.readAt(m_next, reinterpret_cast<char *>(m_buffer.data()) + m_filled, wanted);
        m_next += got;
        m_filled += got;
        return m_filled - m_at >= size;
    }

    const SpillFile &m_file;
    quint64 m_next;
    quint64 m_end;
    std::vector<quint64> m_buffer; // in eight-byte units, for the alignment
    std::size_t m_at = 0;
    std::size_t m_filled = 0;
    std::size_t m_recordSize = 0;
    RecordHead m_head{};
};

SortedRuns::SortedRuns(const QString &folder, std::size_t bufferBytes)
    : m_folder(folder)
    , m_bufferBytes(bufferBytes)
    , m_file(std::make_unique<SpillFile>(folder, bufferBytes))
{
}

SortedRuns::~SortedRuns() = default;

bool SortedRuns::addRun(const LineList &chunk, quint64 firstPosition, const Collation &collation,
                        quint64 hashSeed, PhaseWatch &watch)
{
    // Only a budget of hundreds of gigabytes holds so many lines in one chunk.
    refuseTooManyLines(chunk.count());
    const std::vector<quint32> candidates =
        firstOfEachText(chunk, collation.ignoresAsciiCase(), hashSeed, nullptr, &watch);
    if (watch.stopRequested())
        return false;
    const LineSource source(chunk, candidates);
    const SortKeys keys(source, collation, &watch);
    if (watch.stopRequested())
        return false;
    KeyOrder order(keys, &watch);
    if (watch.stopRequested())
        return false;
    order.keepFirstOfEachGroup();
    Run run{m_file->size(), 0, quint64(order.count())};
    for (std::size_t i = 0; i < order.count(); ++i) {
        const std::size_t item = order.item(i);
        writeRecord(*m_file, source.at(item), keys.key(item), keys.length(item),
                    firstPosition + quint64(source.position(item)));
    }
    for (std::size_t i = 0; i < source.count(); ++i) {
        m_keyBytes += keys.length(i);
        m_lineChars += quint64(source.at(i).size());
    }
    run.end = m_file->size();
    m_runs.push_back(run);
    return true;
}

std::size_t SortedRuns::runsAtOnce(std::size_t bufferBytes)
{
    return std::max<std::size_t>(2, bufferBytes / kRunBufferFloor);
}

// Counts the records read in every pass, asks control to stop (and pumps)
// every few thousand of them and reports MergingRuns.
class SortedRuns::Progress {
public:
    Progress(const RunControl &control, quint64 total)
        : m_control(control)
        , m_total(total)
    {
        m_control.progress(RunPhase::MergingRuns, 0, qint64(m_total));
    }

    // False when told to stop.
    bool recordRead()
    {
        if (++m_done % PhaseWatch::kStride != 0)
            return true;
        // A window is pumped about as often as whilePumping would.
        const auto now = std::chrono::steady_clock::now();
        if (m_control.pump && now - m_lastPump < RunControl::kPumpInterval)
            return !m_control.stop.stop_requested();
        m_lastPump = now;
        m_control.progress(RunPhase::MergingRuns, qint64(std::min(m_done, m_total)),
                           qint64(m_total));
        return !m_control.checkpoint();
    }

    void finished() const
    {
        m_control.progress(RunPhase::MergingRuns, qint64(m_total), qint64(m_total));
    }

private:
    const RunControl &m_control;
    quint64 m_total;
    quint64 m_done = 0;
    std::chrono::steady_clock::time_point m_lastPump = std::chrono::steady_clock::now();
};

bool SortedRuns::mergeGroup(std::span<const Run> runs, std::size_t bufferBytes,
                            const std::function<void(const RunReader &)> &take,
                            Progress &progress) const
{
    const std::size_t share = std::max<std::size_t>(bufferBytes / runs.size(), kRunBufferFloor);
    std::vector<std::unique_ptr<RunReader>> readers;
    std::vector<RunReader *> heap;
    for (const Run &run : runs) {
        readers.push_back(std::make_unique<RunReader>(*m_file, run.begin, run.end, share));
        if (readers.back()->next())
            heap.push_back(readers.back().get());
    }
    std::make_heap(heap.begin(), heap.end(), RunReader::after);
    std::vector<quint8> lastKey;
    bool haveLast = false;
    while (!heap.empty()) {
        std::pop_heap(heap.begin(), heap.end(), RunReader::after);
        RunReader *reader = heap.back();
        const bool same = haveLast && lastKey.size() == reader->keyLength()
                          && std::memcmp(lastKey.data(), reader->key(), lastKey.size()) == 0;
        if (!same) {
            take(*reader);
            lastKey.assign(reader->key(), reader->key() + reader->keyLength());
            haveLast = true;
        }
        if (reader->next())
            std::push_heap(heap.begin(), heap.end(), RunReader::after);
        else
            heap.pop_back();
        if (!progress.recordRead())
            return false;
    }
    return true;
}

RunOutcome SortedRuns::merge(std::size_t bufferBytes, const std::function<void(QStringView)> &sink,
                             const RunControl &control)
{
    m_file->flush();
    // Runs in groups of as many as the buffers allow, each merged into one
    // longer run of a new file, until one group is left (GNU sort's merge
    // batches). The first record of each key is the one the last pass keeps,
    // so the others go at once. A pass writes through a buffer of its own,
    // taken from the readers' share.
    const std::size_t atOnce = runsAtOnce(bufferBytes);
    const std::size_t writeBuffer = std::min(m_bufferBytes, bufferBytes / 4);
    const std::size_t passBuffers = bufferBytes - writeBuffer;
    const std::size_t groupSize = runsAtOnce(passBuffers);
    // Every pass reads every record left; the count assumes that none goes
    // before the last pass.
    quint64 records = 0;
    for (const Run &run : m_runs)
        records += run.records;
    int passes = 1;
    for (std::size_t runs = m_runs.size(); runs > atOnce; runs = (runs + groupSize - 1) / groupSize)
        ++passes;
    Progress progress(control, records * quint64(passes));

    while (m_runs.size() > atOnce) {
        auto next = std::make_unique<SpillFile>(m_folder, writeBuffer);
        std::vector<Run> longer;
        for (std::size_t first = 0; first < m_runs.size(); first += groupSize) {
            const std::span<const Run> group =
                std::span(m_runs).subspan(first, std::min(groupSize, m_runs.size() - first));
            Run run{next->size(), 0, 0};
            const auto write = [&](const RunReader &record) {
                writeRecord(*next, record.line(), record.key(), record.keyLength(),
                            record.position());
                ++run.records;
            };
            if (!mergeGroup(group, passBuffers, write, progress))
                return RunOutcome::Stopped;
            run.end = next->size();
            longer.push_back(run);
        }
        next->flush();
        m_file = std::move(next);
        m_runs = std::move(longer);
    }
    if (!mergeGroup(
            m_runs, bufferBytes, [&sink](const RunReader &record) { sink(record.line()); },
            progress))
        return RunOutcome::Stopped;
    progress.finished();
    return RunOutcome::Done;
}
