#pragma once

#include "merge/book/BookMetadata.h"

#include "merge/base/RunControl.h"
#include "merge/disk/OutputTarget.h"
#include "merge/files/FileRow.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class Codec;
class LineList;
class MergeOptions;
class StreamedOutput;
class TurnAnswers;
class TurnSink;
struct DetectedEncoding;
struct OutputAnswers;

struct MergeProgress {
    qsizetype filesDone = 0;
    qsizetype fileCount = 0;
    qint64 bytesRead = 0;
    // The listed files' sizes added up when the run began: what bytesRead
    // goes towards.
    qint64 totalBytes = 0;
};

// How a run ended; the words for it are the caller's.
struct MergeResult {
    RunOutcome outcome = RunOutcome::Done;
    // For Failed: "ClassName: ...\rMessage: ...", as the error handler got it.
    QString errorText;
};

// The merge run: reads the rows' files in order, builds the merged lines with
// the optional name and five-space lines, optionally removes duplicates, and
// replaces the output file in one piece. Duplicate removal holds at most the
// options' memory budget, sorting in runs on disk beyond it, unless the
// caller keeps the lines.
class MergeRun {
public:
    explicit MergeRun(const MergeOptions &options);

    // Checked once before each row, between the output's write chunks (the
    // pump there at most every 50 ms) and before and after duplicate
    // removal; a big file is read and written while the pump runs every few
    // milliseconds. A stop seen there ends the run with Stopped: the output
    // file is as it was before the run, and the error handler is not called.
    // Told of duplicate removal and of the writing after it (report).
    void setControl(RunControl control);
    // Called before the first row and after each row (again from the first
    // row when the files must be read a second time).
    void setProgress(std::function<void(const MergeProgress &)> progress);
    // Receives "ClassName: ...\rMessage: ..." for a failure that ended a run.
    void setErrorHandler(std::function<void(const QString &)> showError);
    // Called for each file read, with the codec it was read in; confident is
    // false only for a file whose encoding was to be detected and could not
    // be told, which was read in the output's.
    void setInputReport(std::function<void(const QString &path, const DetectedEncoding &)> report);
    // Called, from the run's own thread, for each file read that held bytes
    // that are not text in the codec it was read in (counted for UTF-8):
    // how many. A run that reads the files again reports them again.
    void setNotTextReport(
        std::function<void(const QString &path, qsizetype bytes, const Codec &codec)> report);

    // The rows are the run's own copy: what the caller does to its list while
    // the run pumps events changes nothing. After Failed, which also went to
    // the error handler, or Stopped, the output file is as it was before the
    // run. Never throws for a failure of a file, a codec or memory.
    // Without duplicate removal the output is written while the files are
    // read, one file in memory at a time, and gives the bytes the way below
    // gives for the same answers: where an answer asked after the last row
    // (duplicate removal, the output's encoding or path) differs from what
    // the output was begun with, the files are read again with the answers
    // their turns got.
    MergeResult run(QList<FileRow> rows);
    // The same, building the output in the caller's list, which keeps the
    // lines of the run, complete or interrupted, afterwards.
    MergeResult run(QList<FileRow> rows, LineList &mergedLines);

private:
    MergeResult guarded(const std::function<RunOutcome()> &work);
    OutputTarget outputTarget() const;
    OutputAnswers outputAnswers() const;
    MergeProgress startProgress(const QList<FileRow> &rows);
    // The run's control, whose pump also reports progress with what
    // readOfFile says of the file in hand: for work while pumping.
    RunControl showingProgress(const MergeProgress &progress,
                               std::function<qint64()> readOfFile) const;
    // The one loop over the rows: each file's turn, made once, handed to
    // sink, the long ones while the window works; progress after each row.
    RunOutcome eachTurn(const QList<FileRow> &rows, TurnAnswers &answers, TurnSink &sink);
    RunOutcome collectRows(const QList<FileRow> &rows, TurnAnswers &answers, LineList &merged);
    RunOutcome streamRows(const QList<FileRow> &rows, TurnAnswers &answers);
    RunOutcome streamInto(StreamedOutput &output, const QList<FileRow> &rows, TurnAnswers &answers);
    RunOutcome writeOutput(LineList &merged, bool removeDuplicates);
    RunOutcome removeDuplicatesOfRows(const QList<FileRow> &rows, TurnAnswers &answers);
    // The rows as an EPUB book instead of text, begun at the path asked at
    // the start; made again when the name, title or author changed during
    // the run, merged as text when the output is no book any more.
    RunOutcome bookOfRows(const QList<FileRow> &rows, TurnAnswers &answers);
    // The book's title, author and language as the options give them now.
    BookMetadata bookMetadata() const;

    const MergeOptions &m_options;
    RunControl m_control;
    std::function<void(const MergeProgress &)> m_progress;
    std::function<void(const QString &)> m_showError;
    qint64 m_totalBytes = 0; // the listed files' sizes at the start of a pass
    std::function<void(const QString &, const DetectedEncoding &)> m_inputReport;
    std::function<void(const QString &, qsizetype, const Codec &)> m_notTextReport;
};
