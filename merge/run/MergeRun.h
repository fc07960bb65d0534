#pragma once

#include "merge/files/FileRow.h"
#include "merge/text/OutputTarget.h"
#include "merge/text/RunControl.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class Codec;
class LineList;
class MergeOptions;
struct DetectedEncoding;

struct MergeProgress {
    qsizetype filesDone = 0;
    qsizetype fileCount = 0;
    qint64 bytesRead = 0;
};

// How a run ended; the words for it are the caller's.
struct MergeResult {
    RunOutcome outcome = RunOutcome::Done;
    // For Failed: "ClassName: ...\rMessage: ...", as the error handler got it.
    QString errorText;
};

// The merge run: reads the rows' files in order, builds the merged lines with
// the optional name and five-space lines, optionally removes duplicates, and
// replaces the output file in one piece.
class MergeRun {
public:
    explicit MergeRun(const MergeOptions &options);

    // Checked once before each row, between the output's write chunks (the
    // pump there at most every 50 ms) and before and after duplicate
    // removal. A stop seen there ends the run with Stopped: the output file
    // is as it was before the run, and the error handler is not called.
    void setControl(RunControl control);
    // Called before the first row and after each row.
    void setProgress(std::function<void(const MergeProgress &)> progress);
    // Receives "ClassName: ...\rMessage: ..." for a failure that ended a run.
    void setErrorHandler(std::function<void(const QString &)> showError);
    // Called for each file read, with the codec it was read in; confident is
    // false only for a file whose encoding was to be detected and could not
    // be told, which was read in the output's.
    void setInputReport(std::function<void(const QString &path, const DetectedEncoding &)> report);

    // The rows are the run's own copy: what the caller does to its list while
    // the run pumps events changes nothing. After Failed, which also went to
    // the error handler, or Stopped, the output file is as it was before the
    // run. Never throws for a failure of a file, a codec or memory.
    MergeResult run(QList<FileRow> rows);
    // The same, building the output in the caller's list, which keeps the
    // lines of the run, complete or interrupted, afterwards.
    MergeResult run(QList<FileRow> rows, LineList &mergedLines);

private:
    MergeResult guarded(const std::function<RunOutcome()> &work);
    OutputTarget outputTarget() const;
    RunOutcome mergeRows(const QList<FileRow> &rows, LineList &merged);
    RunOutcome streamRows(const QList<FileRow> &rows);
    RunOutcome writeOutput(LineList &merged);
    const Codec &inputCodec(const QString &path, QByteArrayView bytes,
                            std::optional<bool> wellFormedUtf8 = std::nullopt) const;

    const MergeOptions &m_options;
    RunControl m_control;
    std::function<void(const MergeProgress &)> m_progress;
    std::function<void(const QString &)> m_showError;
    std::function<void(const QString &, const DetectedEncoding &)> m_inputReport;
};
