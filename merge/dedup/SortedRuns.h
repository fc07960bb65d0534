#pragma once

#include "merge/base/RunControl.h"
#include "merge/dedup/SpillFile.h"

#include <QString>
#include <QStringView>

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class Collation;
class LineList;
class PhaseWatch;

// Duplicate removal beyond memory: the input in chunks that fit, each sorted
// alone and written as a run of (sort key, input position, line) in key
// order, keeping only the first line of each of the chunk's groups; then all
// runs merged k-way, equal keys ordered by input position, so the line kept
// of each group is its first in the whole input, and the output is in key
// order: the lines the in-memory removal keeps, in its order. All runs go to
// one spill file, so their number is not bound by open files. Runs beyond
// what the merge's buffers can read at once are first merged in groups into
// longer runs, so that a small budget costs passes, never more memory.
class SortedRuns {
public:
    // bufferBytes: the spill file's write buffer.
    SortedRuns(const QString &folder, std::size_t bufferBytes);
    ~SortedRuns();
    SortedRuns(const SortedRuns &) = delete;
    SortedRuns &operator=(const SortedRuns &) = delete;

    // Sorts chunk, whose first line is the input's line firstPosition, and
    // appends its run. False, the run unfinished, when watch says stop.
    // Throws ESpillWriteError, ETooManyLines, std::bad_alloc.
    bool addRun(const LineList &chunk, quint64 firstPosition, const Collation &collation,
                quint64 hashSeed, PhaseWatch &watch);

    std::size_t runCount() const { return m_runs.size(); }
    // Key bytes written so far, and characters of the lines they are for.
    quint64 keyBytes() const { return m_keyBytes; }
    quint64 lineChars() const { return m_lineChars; }

    // Gives the kept lines of all runs, in order, to sink, reading each run
    // through a buffer of its share of bufferBytes, never less than
    // kRunBufferFloor: in passes where there are more runs than
    // runsAtOnce(bufferBytes). Asks control to stop (and pumps) every few
    // thousand records and reports MergingRuns; Stopped when it said so.
    RunOutcome merge(std::size_t bufferBytes, const std::function<void(QStringView)> &sink,
                     const RunControl &control);

    // A read of less than this costs more in calls than it saves in memory.
    static constexpr std::size_t kRunBufferFloor = 4096;
    // How many runs one merge reads at once through bufferBytes: at least 2.
    static std::size_t runsAtOnce(std::size_t bufferBytes);

private:
    struct Run {
        quint64 begin, end, records;
    };
    class Progress;
    class RunReader;
    // Merges the runs of the spill file, giving take the first record of
    // each key; false when told to stop.
    bool mergeGroup(std::span<const Run> runs, std::size_t bufferBytes,
                    const std::function<void(const RunReader &)> &take, Progress &progress) const;

    QString m_folder;
    std::size_t m_bufferBytes;
    std::unique_ptr<SpillFile> m_file;
    std::vector<Run> m_runs;
    quint64 m_keyBytes = 0;
    quint64 m_lineChars = 0;
};
