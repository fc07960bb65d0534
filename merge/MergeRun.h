#pragma once

#include "merge/FileRow.h"
#include "merge/OutputTarget.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class LineList;
class MergeOptions;

struct MergeProgress {
    qsizetype filesDone = 0;
    qsizetype fileCount = 0;
    qint64 bytesRead = 0;
};

// The merge run: reads the rows' files in order, builds the merged lines with
// the optional name and five-space lines, optionally removes duplicates, and
// replaces the output file in one piece.
class MergeRun {
public:
    explicit MergeRun(const MergeOptions &options);

    // Called once before each row; the window lets waiting events run here.
    void setPump(std::function<void()> pump);
    // Called before the first row and after each row.
    void setProgress(std::function<void(const MergeProgress &)> progress);
    // Receives "ClassName: ...\rMessage: ..." for a failure that ended a run.
    void setErrorHandler(std::function<void(const QString &)> showError);

    // The rows are the run's own copy: what the caller does to its list while
    // the run pumps events changes nothing. Returns the success text for the
    // status line, or nothing after a failure, which went to the error
    // handler instead; the output file is then as it was before the run.
    std::optional<QString> run(QList<FileRow> rows);
    // The same, building the output in the caller's list, which keeps the
    // lines of the run, complete or interrupted, afterwards.
    std::optional<QString> run(QList<FileRow> rows, LineList &mergedLines);

private:
    std::optional<QString> guarded(const std::function<void()> &work);
    OutputTarget outputTarget() const;
    void mergeRows(const QList<FileRow> &rows, LineList &merged);
    void streamRows(const QList<FileRow> &rows);
    void writeOutput(LineList &merged);

    const MergeOptions &m_options;
    std::function<void()> m_pump;
    std::function<void(const MergeProgress &)> m_progress;
    std::function<void(const QString &)> m_showError;
};
