#include "merge/run/MergeRun.h"

#include "merge/base/Exceptions.h"
#include "merge/base/PhaseWatch.h"
#include "merge/book/BookMetadata.h"
#include "merge/book/EpubOutput.h"
#include "merge/dedup/Collation.h"
#include "merge/dedup/MemoryBudget.h"
#include "merge/dedup/RemoveDuplicates.h"
#include "merge/disk/FileReading.h"
#include "merge/disk/LineListFile.h"
#include "merge/run/BookSink.h"
#include "merge/run/FileAnswers.h"
#include "merge/run/FileTurn.h"
#include "merge/run/ListSink.h"
#include "merge/run/MergeOptions.h"
#include "merge/run/OutputRedo.h"
#include "merge/run/RemoverSink.h"
#include "merge/run/StreamSink.h"
#include "merge/run/StreamedOutput.h"
#include "merge/text/Codec.h"
#include "merge/text/LineList.h"

#include <QDateTime>
#include <QDir>

#include <algorithm>
#include <chrono>
#include <new>
#include <optional>

MergeRun::MergeRun(const MergeOptions &options)
    : m_options(options)
{
}

void MergeRun::setControl(RunControl control)
{
    m_control = std::move(control);
}

void MergeRun::setProgress(std::function<void(const MergeProgress &)> progress)
{
    m_progress = std::move(progress);
}

void MergeRun::setErrorHandler(std::function<void(const QString &)> showError)
{
    m_showError = std::move(showError);
}

void MergeRun::setInputReport(std::function<void(const QString &, const DetectedEncoding &)> report)
{
    m_inputReport = std::move(report);
}

void MergeRun::setNotTextReport(
    std::function<void(const QString &, qsizetype, const Codec &)> report)
{
    m_notTextReport = std::move(report);
}

MergeResult MergeRun::run(QList<FileRow> rows)
{
    return guarded([&]() {
        TurnAnswers answers(m_options, rows.size());
        if (m_options.bookOutput())
            return bookOfRows(rows, answers);
        // Duplicate removal needs every line at once: within the memory
        // budget, sorting in runs on disk beyond it. Switched on only later
        // in a run, it takes the lines read again (see streamRows).
        if (m_options.removeDuplicates())
            return removeDuplicatesOfRows(rows, answers);
        return streamRows(rows, answers);
    });
}

MergeResult MergeRun::run(QList<FileRow> rows, LineList &mergedLines)
{
    return guarded([&]() {
        mergedLines.clear();
        TurnAnswers answers(m_options, rows.size());
        if (collectRows(rows, answers, mergedLines) == RunOutcome::Stopped)
            return RunOutcome::Stopped;
        return writeOutput(mergedLines, m_options.removeDuplicates());
    });
}

MergeResult MergeRun::guarded(const std::function<RunOutcome()> &work)
{
    QString failure;
    try {
        return {work(), {}};
    } catch (const Exception &e) {
        failure = errorBoxText(e);
    } catch (const std::bad_alloc &) {
        failure = errorBoxText(EOutOfMemory());
    }
    if (m_showError)
        m_showError(failure);
    return {RunOutcome::Failed, failure};
}

OutputTarget MergeRun::outputTarget() const
{
    if (m_options.outputToStandardOutput())
        return OutputTarget::standardOutput();
    return QString(m_options.outputFolder() + QDir::separator() + m_options.outputName()
                   + m_options.outputExtension());
}

OutputAnswers MergeRun::outputAnswers() const
{
    return {outputTarget(), m_options.encoding(), m_options.removeDuplicates()};
}

MergeProgress MergeRun::startProgress(const QList<FileRow> &rows)
{
    MergeProgress progress{0, rows.size(), 0, 0};
    // Looking at tens of thousands of files on a slow disk takes a while:
    // let the window repaint meanwhile, as writing does.
    auto lastPump = std::chrono::steady_clock::now();
    for (const FileRow &row : rows) {
        qint64 size = 0;
        if (isRegularFile(row.path(), &size))
            progress.totalBytes += size;
        if (m_control.pump
            && std::chrono::steady_clock::now() - lastPump > std::chrono::milliseconds(50)) {
            m_control.pump();
            lastPump = std::chrono::steady_clock::now();
        }
    }
    m_totalBytes = progress.totalBytes;
    if (m_progress)
        m_progress(progress);
    return progress;
}

RunControl MergeRun::showingProgress(const MergeProgress &progress,
                                     std::function<qint64()> readOfFile) const
{
    RunControl control = m_control;
    if (!control.pump || !m_progress)
        return control;
    control.pump = [this, &progress, readOfFile = std::move(readOfFile)]() {
        MergeProgress now = progress;
        now.bytesRead += readOfFile();
        m_progress(now);
        m_control.pump();
    };
    return control;
}

RunOutcome MergeRun::eachTurn(const QList<FileRow> &rows, TurnAnswers &answers, TurnSink &sink)
{
    MergeProgress progress = startProgress(rows);
    PhaseWatch watch(m_control.stop);
    for (qsizetype row = 0; row < rows.size(); ++row) {
        if (m_control.checkpoint())
            return RunOutcome::Stopped;
        QString path = rows[row].path();
        FileStamp stamp;
        if (isFileToMerge(path, &stamp)) {
            watch.restart();
            FileTurn turn(std::move(path), stamp, answers.at(row), watch);
            const auto take = [&]() { return sink.take(turn); };
            const bool taken =
                sink.isLong(turn)
                    ? showingProgress(progress, [&]() { return sink.bytesTaken(turn); })
                          .whilePumping(take)
                    : take();
            if (turn.used().codec && m_inputReport)
                m_inputReport(turn.path(), turn.used());
            if (turn.invalidBytes() > 0 && turn.used().codec && m_notTextReport)
                m_notTextReport(turn.path(), turn.invalidBytes(), *turn.used().codec);
            if (!taken)
                return RunOutcome::Stopped;
            progress.bytesRead += qint64(watch.done());
        } else {
            sink.passOver();
        }
        ++progress.filesDone;
        if (m_progress)
            m_progress(progress);
    }
    return RunOutcome::Done;
}

RunOutcome MergeRun::collectRows(const QList<FileRow> &rows, TurnAnswers &answers, LineList &merged)
{
    ListSink sink(merged, rows.size());
    return eachTurn(rows, answers, sink);
}

BookMetadata MergeRun::bookMetadata() const
{
    BookMetadata metadata;
    metadata.title = m_options.bookTitle().trimmed();
    if (metadata.title.isEmpty())
        metadata.title = m_options.outputName().trimmed();
    // A book must have a title; the merge command's checks leave none empty.
    if (metadata.title.isEmpty())
        metadata.title = QStringLiteral("txtmerge");
    metadata.author = m_options.bookAuthor().trimmed();
    metadata.language = bookLanguage();
    return metadata;
}

RunOutcome MergeRun::bookOfRows(const QList<FileRow> &rows, TurnAnswers &answers)
{
    // The book is begun with the name and title of the start; a window's
    // boxes stay live through a run, so they are asked again after the last
    // row, as for a text output (whatToRedo).
    OutputTarget target = outputTarget();
    BookMetadata metadata = bookMetadata();
    metadata.modified = QDateTime::currentDateTimeUtc();
    for (;;) {
        // Without commit() the book's temporary file goes and the old output
        // stays.
        EpubOutput book(target, metadata, m_control.stop);
        BookSink sink(book, rows, m_options.canChangeDuringRun());
        if (eachTurn(rows, answers, sink) == RunOutcome::Stopped || m_control.stop.stop_requested())
            return RunOutcome::Stopped;
        // A book no more: the files are merged as the output is now.
        if (!m_options.bookOutput()) {
            if (m_options.removeDuplicates())
                return removeDuplicatesOfRows(rows, answers);
            return streamRows(rows, answers);
        }
        const OutputTarget now = outputTarget();
        BookMetadata asked = bookMetadata();
        if (now.path == target.path && now.toStandardOutput == target.toStandardOutput
            && asked.title == metadata.title && asked.author == metadata.author) {
            m_control.progress(RunPhase::Writing, 0, 0);
            book.commit();
            return RunOutcome::Done;
        }
        // Made again with the answers now, as if they had been there from
        // the start.
        target = now;
        asked.modified = metadata.modified;
        metadata = asked;
    }
}

RunOutcome MergeRun::streamInto(StreamedOutput &output, const QList<FileRow> &rows,
                                TurnAnswers &answers)
{
    // Without commit() the output's temporary file goes and the old output
    // stays.
    StreamSink sink(output, rows, m_options.canChangeDuringRun());
    if (eachTurn(rows, answers, sink) == RunOutcome::Stopped || m_control.stop.stop_requested())
        return RunOutcome::Stopped;
    return RunOutcome::Done;
}

RunOutcome MergeRun::streamRows(const QList<FileRow> &rows, TurnAnswers &answers)
{
    // The output is begun with the answers of the start; which of them hold
    // is known only after the last row.
    const OutputAnswers begun = outputAnswers();
    PhaseWatch watch(m_control.stop);
    std::optional<StreamedOutput> output;
    try {
        output.emplace(begun.target, Codec::forEncoding(begun.encoding), &watch);
    } catch (const EFCreateError &) {
        // The path may yet change before it counts, after the last row.
        if (!m_options.canChangeDuringRun())
            throw;
        LineList merged;
        if (collectRows(rows, answers, merged) == RunOutcome::Stopped)
            return RunOutcome::Stopped;
        return writeOutput(merged, m_options.removeDuplicates());
    }
    if (streamInto(*output, rows, answers) == RunOutcome::Stopped)
        return RunOutcome::Stopped;
    // A book chosen during the run: made as if chosen from the start, never
    // text under a book's name. (A book has no duplicate removal to keep.)
    if (m_options.bookOutput()) {
        output.reset();
        return bookOfRows(rows, answers);
    }
    const OutputAnswers now = outputAnswers();
    switch (whatToRedo(begun, now, PassDone::Streamed)) {
    case Redo::RedoWithDuplicateRemoval: {
        output.reset();
        LineList merged;
        if (collectRows(rows, answers, merged) == RunOutcome::Stopped)
            return RunOutcome::Stopped;
        return writeOutput(merged, true);
    }
    case Redo::WriteAgain:
        output.reset();
        output.emplace(now.target, Codec::forEncoding(now.encoding), &watch);
        if (streamInto(*output, rows, answers) == RunOutcome::Stopped)
            return RunOutcome::Stopped;
        break;
    case Redo::Commit:
    case Redo::RedoWithout:
        break;
    }
    // Waiting for the last writes and making a big output durable takes a
    // while on a slow disk.
    const auto commit = [&output]() { output->commit(); };
    if (m_totalBytes > kPumpedFileBytes)
        m_control.whilePumping(commit);
    else
        commit();
    return RunOutcome::Done;
}

RunOutcome MergeRun::writeOutput(LineList &merged, bool removeDuplicates)
{
    // Duplicate removal pumps and asks to stop between its phases.
    if (removeDuplicates) {
        m_control.progress(RunPhase::RemovingDuplicates, 0, 0);
        if (RemoveDuplicateLines(merged, m_control) == RunOutcome::Stopped)
            return RunOutcome::Stopped;
    }
    if (m_control.stop.stop_requested())
        return RunOutcome::Stopped;
    // Lines and their CR LF, as the pieces of SaveToFile count them.
    const qint64 characters = qint64(merged.characterCount()) + 2 * qint64(merged.count());
    m_control.progress(RunPhase::Writing, 0, characters);
    const OutputTarget target = outputTarget();
    const Codec &codec = Codec::forEncoding(m_options.encoding());
    // Writing a big output, and making it durable when it replaces an old
    // one, take seconds: with a window, on a thread of its own while the
    // window repaints and shows how far it is. A stop costs nothing to ask
    // for, so every chunk asks.
    PhaseWatch watch(m_control.stop);
    const auto save = [&]() { return SaveToFile(merged, target, codec, &watch); };
    const auto tick = [&]() {
        m_control.progress(RunPhase::Writing, std::min(qint64(watch.done()), characters),
                           characters);
    };
    const bool written =
        characters > kPumpedFileBytes / 2 ? m_control.whilePumping(save, tick) : save();
    return written ? RunOutcome::Done : RunOutcome::Stopped;
}

RunOutcome MergeRun::removeDuplicatesOfRows(const QList<FileRow> &rows, TurnAnswers &answers)
{
    const OutputAnswers begun = outputAnswers();
    const Collation collation = Collation::forUserLocale();
    const qint64 budget = memoryBudgetFor(m_options.memoryBudget());
    const QString spillFolder = m_options.spillFolder().isEmpty()
                                    ? defaultSpillFolder(m_options.outputFolder())
                                    : m_options.spillFolder();
    RemoverSink sink(collation, budget, spillFolder, m_control);
    if (eachTurn(rows, answers, sink) == RunOutcome::Stopped)
        return RunOutcome::Stopped;
    DuplicateRemover &remover = sink.remover();
    const OutputAnswers now = outputAnswers();
    const PassDone done = remover.spilled() ? PassDone::Spilled : PassDone::Collected;
    if (whatToRedo(begun, now, done) == Redo::RedoWithout)
        return streamRows(rows, answers);
    // What fits is removed, or not, as the flag says now, and written.
    if (done == PassDone::Collected)
        return writeOutput(remover.lines(), now.removeDuplicates);
    PhaseWatch watch(m_control.stop);
    StreamedOutput output(now.target, Codec::forEncoding(now.encoding), &watch);
    if (remover.finish([&output](QStringView line) { output.appendLine(line); })
            == RunOutcome::Stopped
        || m_control.stop.stop_requested())
        return RunOutcome::Stopped;
    output.commit();
    return RunOutcome::Done;
}
