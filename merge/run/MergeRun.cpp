#include "merge/run/MergeRun.h"

#include "merge/base/Exceptions.h"
#include "merge/dedup/Collation.h"
#include "merge/dedup/DuplicateRemover.h"
#include "merge/dedup/MemoryBudget.h"
#include "merge/dedup/RemoveDuplicates.h"
#include "merge/dedup/TextPieces.h"
#include "merge/disk/FileReading.h"
#include "merge/disk/LineListFile.h"
#include "merge/run/FileReadAhead.h"
#include "merge/run/ListRoom.h"
#include "merge/run/MergeOptions.h"
#include "merge/run/NameLine.h"
#include "merge/run/StreamedOutput.h"
#include "merge/text/Codec.h"
#include "merge/text/EncodingDetection.h"
#include "merge/text/LineList.h"

#include <QDir>

#include <atomic>

#include <algorithm>
#include <chrono>
#include <new>
#include <optional>

namespace {

// Put after each file's lines when asked for: five spaces, so not an empty line.
constexpr QStringView kBlankLine = u"     ";

// A file bigger than this is read and written while the caller's pump keeps
// the window alive: at the speed of a disk it takes longer than a frame.
// Smaller files cost less than starting a thread for them.
constexpr qint64 kPumpedFileBytes = qint64(8) << 20;
// Lines from which growing a list moves so many bytes that it is done while
// the caller pumps.
constexpr qsizetype kLongList = qsizetype(1) << 20;

} // namespace

MergeRun::FileAnswers MergeRun::FileAnswers::askedOf(const MergeOptions &options)
{
    return {options.encoding(), options.addFileName(), options.addBlankLine(),
            options.detectInputEncoding(), options.inputEncoding()};
}

// What each file's turn asked of the options, asked once: a second pass over
// the files gets the answers the first one got, so that it gives the lines
// the first would have.
class MergeRun::TurnAnswers {
public:
    TurnAnswers(const MergeOptions &options, qsizetype rows)
        : m_options(options)
        , m_answers(rows)
    {
    }

    FileAnswers at(qsizetype row)
    {
        std::optional<FileAnswers> &answers = m_answers[row];
        if (!answers)
            answers = FileAnswers::askedOf(m_options);
        return *answers;
    }

private:
    const MergeOptions &m_options;
    QList<std::optional<FileAnswers>> m_answers;
};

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

DetectedEncoding MergeRun::inputCodec(QByteArrayView bytes, const FileAnswers &answer,
                                      std::optional<bool> wellFormedUtf8)
{
    const Codec &box = Codec::forEncoding(answer.encoding);
    if (answer.detect)
        return detectEncoding(bytes, box, ansiCodePage(), wellFormedUtf8);
    if (answer.readEncoding)
        return {&Codec::forEncoding(*answer.readEncoding), true};
    return {&box, true};
}

void MergeRun::reportInput(const QString &path, const DetectedEncoding &used) const
{
    if (m_inputReport)
        m_inputReport(path, used);
}

MergeResult MergeRun::run(QList<FileRow> rows)
{
    if (m_options.bookOutput())
        return guarded([&]() { return bookOfRows(rows); });
    // Duplicate removal needs every line at once: within the memory budget,
    // sorting in runs on disk beyond it. Switched on only later in a run, it
    // takes the lines the run kept (see streamRows).
    if (m_options.removeDuplicates())
        return guarded([&]() { return removeDuplicatesOfRows(rows); });
    return guarded([&]() { return streamRows(rows); });
}

MergeResult MergeRun::run(QList<FileRow> rows, LineList &mergedLines)
{
    return guarded([&]() {
        mergedLines.clear();
        TurnAnswers answers(m_options, rows.size());
        if (mergeRows(rows, answers, mergedLines) == RunOutcome::Stopped)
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

MergeProgress MergeRun::startProgress(const QList<FileRow> &rows, QList<qint64> &sizes)
{
    MergeProgress progress{0, rows.size(), 0, 0};
    sizes.clear();
    sizes.reserve(rows.size());
    // Looking at tens of thousands of files on a slow disk takes a while:
    // let the window repaint meanwhile, as writing does.
    auto lastPump = std::chrono::steady_clock::now();
    for (const FileRow &row : rows) {
        qint64 size = 0;
        if (!isRegularFile(row.path(), &size))
            size = 0;
        sizes.append(size);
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

RunOutcome MergeRun::mergeRows(const QList<FileRow> &rows, TurnAnswers &answers, LineList &merged)
{
    QList<qint64> sizes;
    MergeProgress progress = startProgress(rows, sizes);
    ListRoom room(merged);
    for (qsizetype index = 0; index < rows.size(); ++index) {
        if (m_control.checkpoint())
            return RunOutcome::Stopped;
        const QString path = rows[index].path();
        room.setFilesDone(progress.filesDone, progress.fileCount);
        qint64 size = 0;
        if (isFileToMerge(path, &size)) {
            const FileAnswers answer = answers.at(index);
            std::atomic<qint64> read{0};
            DetectedEncoding used;
            const auto addFile = [&]() {
                QString text;
                {
                    QByteArray bytes;
                    readFileBytes(path, bytes, &read);
                    used = inputCodec(bytes, answer);
                    text = used.codec->decodeFile(bytes, path);
                }
                if (answer.fileName) {
                    const QString nameLine = NameLine(path);
                    room.ensure(1, nameLine.size() + text.size());
                    merged.append(nameLine);
                }
                room.ensure(1, text.size());
                splitIntoLines(text, merged);
                text = QString();
                if (answer.blankLine) {
                    room.ensure(1, kBlankLine.size());
                    merged.append(kBlankLine);
                }
            };
            if (size > kPumpedFileBytes)
                showingProgress(progress, [&]() { return read.load(); }).whilePumping(addFile);
            else
                addFile();
            progress.bytesRead += read;
            reportInput(path, used);
        }
        ++progress.filesDone;
        if (m_progress)
            m_progress(progress);
    }
    return RunOutcome::Done;
}

OutputTarget MergeRun::outputTarget() const
{
    if (m_options.outputToStandardOutput())
        return OutputTarget::standardOutput();
    return QString(m_options.outputFolder() + QDir::separator() + m_options.outputName()
                   + m_options.outputExtension());
}

RunOutcome MergeRun::streamRows(const QList<FileRow> &rows)
{
    TurnAnswers answers(m_options, rows.size());
    // The output is begun with the answers of the start; which of them hold
    // is known only after the last row.
    const OutputTarget target = outputTarget();
    const Encoding encoding = m_options.encoding();
    std::optional<StreamedOutput> output;
    try {
        output.emplace(target, Codec::forEncoding(encoding), m_control.stop);
    } catch (const EFCreateError &) {
        // The path may yet change before it counts, after the last row.
        if (!m_options.canChangeDuringRun())
            throw;
        LineList merged;
        if (mergeRows(rows, answers, merged) == RunOutcome::Stopped)
            return RunOutcome::Stopped;
        return writeOutput(merged, m_options.removeDuplicates());
    }
    if (streamInto(*output, Codec::forEncoding(encoding), rows, answers) == RunOutcome::Stopped)
        return RunOutcome::Stopped;

    if (m_options.removeDuplicates()) {
        output.reset();
        LineList merged;
        if (mergeRows(rows, answers, merged) == RunOutcome::Stopped)
            return RunOutcome::Stopped;
        return writeOutput(merged, true);
    }
    const OutputTarget finalTarget = outputTarget();
    const Encoding finalEncoding = m_options.encoding();
    if (finalTarget.path != target.path || finalTarget.toStandardOutput != target.toStandardOutput
        || finalEncoding != encoding) {
        // Written for another file or in another encoding: again, with the
        // answers the files' turns got.
        output.reset();
        const Codec &codec = Codec::forEncoding(finalEncoding);
        output.emplace(finalTarget, codec, m_control.stop);
        if (streamInto(*output, codec, rows, answers) == RunOutcome::Stopped)
            return RunOutcome::Stopped;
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

RunOutcome MergeRun::streamInto(StreamedOutput &output, const Codec &outputCodec,
                                const QList<FileRow> &rows, TurnAnswers &answers)
{
    QList<qint64> sizes;
    MergeProgress progress = startProgress(rows, sizes);
    QStringList paths;
    for (const FileRow &row : rows)
        paths.append(row.path());
    // The plan guesses that a file is read in the output's encoding; a file
    // whose turn says otherwise is shaped again then.
    FileReadAhead files(
        paths,
        [&output](QByteArrayView bytes, QByteArray &written) {
            return output.plan(bytes, written);
        },
        output.copiesInKernel());
    const bool readAtTurn = m_options.canChangeDuringRun();
    // Without commit() the output's temporary file goes and the old output
    // stays.
    for (qsizetype index = 0; index < paths.size(); ++index) {
        if (m_control.checkpoint())
            return RunOutcome::Stopped;
        const QString &path = paths[index];
        const FileAnswers answer = answers.at(index);
        DetectedEncoding used;
        struct Appended {
            std::atomic<qint64> bytes{-1}; // -1 while the file is being read
            bool whole = true;
        } appended;
        const auto appendFile = [&]() {
            std::optional<FileReadAhead::File> file = files.next();
            // Where the files can change while the run lets the window work,
            // a file is taken as it is at its turn, as if read only then.
            if (readAtTurn && (!file || !(file->stamp == FileReadAhead::stampOf(path)))) {
                file.reset();
                qint64 size = 0;
                if (isFileToMerge(path, &size)) {
                    file.emplace(FileReadAhead::File{});
                    readFileBytes(path, file->bytes);
                    file->size = file->bytes.size();
                    file->shape = output.shapeOf(file->bytes);
                }
            }
            appended.bytes = file ? file->size : 0;
            if (!file)
                return;
            if (answer.fileName)
                output.appendLine(NameLine(path));
            // The plan was made for the output's codec: for UTF-8, it is the
            // check of the whole file that telling its encoding needs. A
            // file handed over as a part to copy is read for it.
            QByteArray raw;
            if (answer.detect && file->source)
                readFileBytes(path, raw);
            used =
                inputCodec(file->source ? QByteArrayView(raw) : QByteArrayView(file->bytes), answer,
                           outputCodec.encoding() == Encoding::Utf8
                               ? std::optional<bool>(file->shape != FileShape::Convert)
                               : std::nullopt);
            const Codec &input = *used.codec;
            appended.whole = namingFileInEncodingErrors(path, [&]() {
                if (&input == &outputCodec)
                    return output.appendFile(*file);
                // Planned for the output's codec, the file may have come as
                // its fixed bytes or as a part to copy: it is read as it is.
                if (file->shape == FileShape::Written || file->source) {
                    if (raw.isEmpty())
                        readFileBytes(path, raw);
                    return output.appendFile(raw, input);
                }
                return output.appendFile(file->bytes, input);
            });
            if (appended.whole && answer.blankLine)
                output.appendLine(kBlankLine);
        };
        if (sizes[index] > kPumpedFileBytes) {
            showingProgress(progress, [&]() {
                const qint64 read = appended.bytes.load();
                return read >= 0 ? read : files.bytesBeingRead();
            }).whilePumping(appendFile);
        } else {
            appendFile();
        }
        if (used.codec)
            reportInput(path, used);
        if (!appended.whole)
            return RunOutcome::Stopped;
        progress.bytesRead += appended.bytes;
        ++progress.filesDone;
        if (m_progress)
            m_progress(progress);
    }
    if (m_control.stop.stop_requested())
        return RunOutcome::Stopped;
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
    std::atomic<qint64> sent = 0;
    const auto goOn = [this, &sent]() {
        sent.fetch_add(kSaveChunkChars, std::memory_order_relaxed);
        return !m_control.stop.stop_requested();
    };
    const auto save = [&]() { return SaveToFile(merged, target, codec, goOn); };
    const bool written =
        characters > kPumpedFileBytes / 2 ? m_control.whilePumping(
            save,
            [&]() {
                m_control.progress(RunPhase::Writing,
                                   std::min(sent.load(std::memory_order_relaxed), characters),
                                   characters);
            })
                                          : save();
    return written ? RunOutcome::Done : RunOutcome::Stopped;
}

RunOutcome MergeRun::removeDuplicatesOfRows(const QList<FileRow> &rows)
{
    const Collation collation = Collation::forUserLocale();
    const qint64 budget =
        m_options.memoryBudget() > 0 ? m_options.memoryBudget() : defaultMemoryBudget();
    const QString spillFolder = m_options.spillFolder().isEmpty()
                                    ? defaultSpillFolder(m_options.outputFolder())
                                    : m_options.spillFolder();
    // Reading takes its share of the budget: a file up to a sixteenth of it
    // is read whole, its bytes and then its text (three times its size at
    // most); a bigger one in pieces of whole lines that take no more.
    const qint64 readWhole = budget / 16;
    const auto pieceBytes = std::size_t(std::clamp<qint64>(readWhole, 4096, 8 << 20));
    DuplicateRemover remover(collation, budget - 3 * readWhole, spillFolder, m_control);
    QList<qint64> sizes;
    MergeProgress progress = startProgress(rows, sizes);
    for (const FileRow &row : rows) {
        if (m_control.checkpoint())
            return RunOutcome::Stopped;
        const QString path = row.path();
        qint64 size = 0;
        if (isFileToMerge(path, &size)) {
            const FileAnswers answer = FileAnswers::askedOf(m_options);
            const Codec &codec = Codec::forEncoding(answer.readEncoding.value_or(answer.encoding));
            // Telling a file's encoding takes all of its bytes: such a file
            // is read whole.
            if (!answer.detect && readsInPieces(codec)
                && size > std::max(readWhole, 2 * qint64(pieceBytes))) {
                reportInput(path, {&codec, true});
                if (answer.fileName && !remover.addLine(NameLine(path)))
                    return RunOutcome::Stopped;
                const auto take = [&remover](QStringView text) { return remover.addText(text); };
                if (!readTextInPieces(path, codec, pieceBytes, progress.bytesRead, take))
                    return RunOutcome::Stopped;
            } else {
                // Decoding a big file, and growing a long list of lines, take
                // a while: the window works meanwhile. The remover only asks
                // for a stop there.
                DetectedEncoding used;
                const auto take = [&]() {
                    QString text;
                    {
                        const QByteArray bytes = readFileBytes(path);
                        progress.bytesRead += bytes.size();
                        used = inputCodec(bytes, answer);
                        text = used.codec->decodeFile(bytes, path);
                    }
                    if (answer.fileName && !remover.addLine(NameLine(path)))
                        return false;
                    return remover.addText(text);
                };
                const bool taken = size > kPumpedFileBytes || remover.lines().count() > kLongList
                                       ? m_control.whilePumping(take)
                                       : take();
                reportInput(path, used);
                if (!taken)
                    return RunOutcome::Stopped;
            }
            if (answer.blankLine && !remover.addLine(kBlankLine))
                return RunOutcome::Stopped;
        }
        ++progress.filesDone;
        if (m_progress)
            m_progress(progress);
    }
    // What fits is removed and written as always; the flag is asked there
    // once more, as a window may have changed it.
    if (!remover.spilled())
        return writeOutput(remover.lines(), m_options.removeDuplicates());
    // Cleared while runs were spilled: their lines have lost the list's order
    // and its duplicates, so the files are merged again as they are now.
    if (!m_options.removeDuplicates())
        return streamRows(rows);
    StreamedOutput output(outputTarget(), Codec::forEncoding(m_options.encoding()), m_control.stop);
    if (remover.finish([&output](QStringView line) { output.appendLine(line); })
            == RunOutcome::Stopped
        || m_control.stop.stop_requested())
        return RunOutcome::Stopped;
    output.commit();
    return RunOutcome::Done;
}
