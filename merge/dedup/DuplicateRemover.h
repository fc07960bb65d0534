#pragma once

#include "merge/base/RunControl.h"
#include "merge/text/LineList.h"

#include <QString>
#include <QStringView>

#include <cstddef>
#include <functional>
#include <memory>

class Collation;
class SortedRuns;

// Duplicate removal fed line by line as the files are read, within a memory
// budget. While the lines and what sorting them takes fit the budget they
// are only collected, and finish() removes the duplicates in memory as
// RemoveDuplicateLines does; beyond it, each chunk that fits is sorted and
// spilled as a run to an unnamed file in spillFolder, and finish() merges the
// runs. Either way the kept lines and their order are the same.
class DuplicateRemover {
public:
    // budget in bytes: the line text, the sort keys, the sort's tables and
    // the buffers of the spill file. control is asked to stop, and told the
    // progress (SpillingRuns, MergingRuns), while runs are made and merged.
    DuplicateRemover(const Collation &collation, qint64 budget, const QString &spillFolder,
                     const RunControl &control);
    ~DuplicateRemover();
    DuplicateRemover(const DuplicateRemover &) = delete;
    DuplicateRemover &operator=(const DuplicateRemover &) = delete;

    // Adds one line; adds the lines of text as splitIntoLines splits them.
    // False when a stop was seen while a run was made: the caller then ends.
    // Throw ESpillWriteError, std::bad_alloc.
    bool addLine(QStringView line);
    bool addText(QStringView text);

    // Whether runs were spilled; if not, lines() holds every line added.
    bool spilled() const { return m_runs != nullptr; }
    LineList &lines() { return m_lines; }

    // Gives the kept lines, in order, to sink: Done, or Stopped when control
    // said so.
    RunOutcome finish(const std::function<void(QStringView)> &sink);

    // What a chunk of lines and characters is reckoned to take while it is
    // sorted, keys included.
    qint64 chunkCost(qint64 lines, qint64 chars) const;

private:
    bool spillIfFull();
    bool spill();

    const Collation &m_collation;
    const RunControl &m_control;
    QString m_spillFolder;
    qint64 m_budget;
    std::size_t m_bufferBytes;
    double m_keyBytesPerChar;
    LineList m_lines;
    quint64 m_firstPosition = 0;
    std::unique_ptr<SortedRuns> m_runs;
};
