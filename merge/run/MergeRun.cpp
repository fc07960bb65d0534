#include "merge/run/MergeRun.h"

#include "merge/dedup/RemoveDuplicates.h"
#include "merge/run/FileReadAhead.h"
#include "merge/run/MergeOptions.h"
#include "merge/run/NameLine.h"
#include "merge/run/StreamedOutput.h"
#include "merge/text/Codec.h"
#include "merge/text/EncodingDetection.h"
#include "merge/text/Exceptions.h"
#include "merge/text/FileReading.h"
#include "merge/text/LineList.h"

#include <QDir>

#include <algorithm>
#include <chrono>
#include <new>
#include <unistd.h>

namespace {

// Put after each file's lines when asked for: five spaces, so not an empty line.
constexpr QStringView kBlankLine = u"     ";

// Grows the merged list by half again whenever it is full, so that merging
// tens of thousands of files, or appending name and five-space lines one by
// one, never reallocates the whole list once per file or line. Once some
// files are in, a list that must grow gets room for all files at the rate so
// far: a thousand similar chapter files then move the list once while it is
// small, not a dozen times, each a pause of the window late in a long run.
// Room that is never written costs no memory, but it is kept within the
// machine's memory.
class ListRoom {
public:
    explicit ListRoom(LineList &lines)
        : m_lines(lines)
    {
        const double memory = double(::sysconf(_SC_PHYS_PAGES)) * double(::sysconf(_SC_PAGESIZE));
        m_ceiling = memory > 0 ? memory : 0;
    }

    // Files already merged, not counting the one being added, of how many.
    void setFilesDone(qsizetype done, qsizetype count)
    {
        m_filesDone = done;
        m_fileCount = count;
    }

    void ensure(qsizetype moreLines, qsizetype moreChars)
    {
        const qsizetype lines = m_lines.count() + moreLines;
        const qsizetype chars = m_lines.characterCount() + moreChars;
        if (lines <= m_reservedLines && chars <= m_reservedChars)
            return;
        if (lines > m_reservedLines)
            m_reservedLines = grown(lines, m_reservedLines, sizeof(qsizetype));
        if (chars > m_reservedChars)
            m_reservedChars = grown(chars, m_reservedChars, sizeof(char16_t));
        m_lines.reserve(m_reservedLines, m_reservedChars);
    }

private:
    qsizetype grown(qsizetype needed, qsizetype reserved, std::size_t itemSize) const
    {
        qsizetype target = std::max(needed, reserved + reserved / 2);
        if (m_filesDone > 0 && m_fileCount > m_filesDone + 1) {
            const double projected =
                double(needed) * double(m_fileCount) / double(m_filesDone + 1) * 1.05;
            const double limit = m_ceiling / double(itemSize) / 2;
            if (projected > double(target) && projected < limit)
                target = qsizetype(projected);
        }
        return target;
    }

    LineList &m_lines;
    qsizetype m_reservedLines = 0;
    qsizetype m_reservedChars = 0;
    qsizetype m_filesDone = 0;
    qsizetype m_fileCount = 0;
    double m_ceiling = 0;
};

} // namespace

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

const Codec &MergeRun::inputCodec(const QString &path, QByteArrayView bytes,
                                  std::optional<bool> wellFormedUtf8) const
{
    const Codec &output = Codec::forEncoding(m_options.encoding());
    DetectedEncoding used{&output, true};
    if (m_options.detectInputEncoding())
        used = detectEncoding(bytes, output, ansiCodePage(), wellFormedUtf8);
    else if (const std::optional<Encoding> input = m_options.inputEncoding())
        used.codec = &Codec::forEncoding(*input);
    if (m_inputReport)
        m_inputReport(path, used);
    return *used.codec;
}

MergeResult MergeRun::run(QList<FileRow> rows)
{
    // Nobody keeps the lines and no answer can change half-way: the output
    // can be written as the files are read, one file in memory at a time.
    // Duplicate removal needs every line at once.
    if (!m_options.canChangeDuringRun() && !m_options.removeDuplicates())
        return guarded([&]() { return streamRows(rows); });
    LineList merged;
    return run(std::move(rows), merged);
}

MergeResult MergeRun::run(QList<FileRow> rows, LineList &mergedLines)
{
    return guarded([&]() {
        mergedLines.clear();
        if (mergeRows(rows, mergedLines) == RunOutcome::Stopped)
            return RunOutcome::Stopped;
        return writeOutput(mergedLines);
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

RunOutcome MergeRun::mergeRows(const QList<FileRow> &rows, LineList &merged)
{
    MergeProgress progress{0, rows.size(), 0};
    ListRoom room(merged);
    if (m_progress)
        m_progress(progress);
    for (const FileRow &row : rows) {
        if (m_control.checkpoint())
            return RunOutcome::Stopped;
        const QString path = row.path();
        room.setFilesDone(progress.filesDone, progress.fileCount);
        if (isFileToMerge(path)) {
            QString text;
            {
                const QByteArray bytes = readFileBytes(path);
                progress.bytesRead += bytes.size();
                text = inputCodec(path, bytes).decodeFile(bytes, path);
            }
            if (m_options.addFileName()) {
                const QString nameLine = NameLine(path);
                room.ensure(1, nameLine.size() + text.size());
                merged.append(nameLine);
            }
            room.ensure(1, text.size());
            splitIntoLines(text, merged);
            text = QString();
            if (m_options.addBlankLine()) {
                room.ensure(1, kBlankLine.size());
                merged.append(kBlankLine);
            }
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
    MergeProgress progress{0, rows.size(), 0};
    if (m_progress)
        m_progress(progress);
    const Codec &outputCodec = Codec::forEncoding(m_options.encoding());
    StreamedOutput output(outputTarget(), outputCodec, m_control.stop);
    QStringList paths;
    for (const FileRow &row : rows)
        paths.append(row.path());
    FileReadAhead files(paths, [&output](QByteArrayView bytes) { return output.shapeOf(bytes); });
    // Without commit() the output's temporary file goes and the old output
    // stays.
    for (const QString &path : std::as_const(paths)) {
        if (m_control.checkpoint())
            return RunOutcome::Stopped;
        if (const std::optional<FileReadAhead::File> file = files.next()) {
            progress.bytesRead += file->bytes.size();
            if (m_options.addFileName())
                output.appendLine(NameLine(path));
            // The shape was found for the output's codec: for UTF-8, the
            // check of the whole file that detection needs.
            const Codec &input =
                inputCodec(path, file->bytes,
                           outputCodec.encoding() == Encoding::Utf8
                               ? std::optional<bool>(file->shape != FileShape::Convert)
                               : std::nullopt);
            const bool whole = namingFileInEncodingErrors(path, [&]() {
                return &input == &outputCodec ? output.appendFile(file->bytes, file->shape)
                                              : output.appendFile(file->bytes, input);
            });
            if (!whole)
                return RunOutcome::Stopped;
            if (m_options.addBlankLine())
                output.appendLine(kBlankLine);
        }
        ++progress.filesDone;
        if (m_progress)
            m_progress(progress);
    }
    if (m_control.stop.stop_requested())
        return RunOutcome::Stopped;
    output.commit();
    return RunOutcome::Done;
}

RunOutcome MergeRun::writeOutput(LineList &merged)
{
    // Duplicate removal pumps and asks to stop between its phases.
    if (m_options.removeDuplicates()
        && RemoveDuplicateLines(merged, m_control) == RunOutcome::Stopped)
        return RunOutcome::Stopped;
    if (m_control.stop.stop_requested())
        return RunOutcome::Stopped;
    // Writing a big output takes seconds: let the window repaint meanwhile,
    // at most every 50 ms so that small outputs pay nothing for it. A stop
    // costs nothing to ask for, so every chunk asks.
    auto lastPump = std::chrono::steady_clock::now();
    const auto goOn = [this, &lastPump]() {
        const auto now = std::chrono::steady_clock::now();
        if (now - lastPump < std::chrono::milliseconds(50))
            return !m_control.stop.stop_requested();
        const bool stop = m_control.checkpoint();
        lastPump = std::chrono::steady_clock::now();
        return !stop;
    };
    const bool written =
        merged.SaveToFile(outputTarget(), Codec::forEncoding(m_options.encoding()), goOn);
    return written ? RunOutcome::Done : RunOutcome::Stopped;
}
