// Merges files as the window does (options that may change during the run,
// the same entry of the merge run, a pump, a stop request, progress and
// phase reports) and prints the longest time, in milliseconds, during which
// the window could not have repainted: between the start and the first
// pump, between two pumps, and between the last pump and the end of the run.
//   pumpgap [-d] [-e ENCODING] -o OUTPUT FILE...
// -d: with duplicate removal.
#include "merge/files/FileRow.h"
#include "merge/run/MergeOptions.h"
#include "merge/run/MergeRun.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stop_token>
#include <vector>

namespace {

// Answers like the window's controls: nothing here promises that the
// answers stay the same during the run.
class WindowLikeOptions final : public MergeOptions {
public:
    Encoding textEncoding = Encoding::Utf8;
    bool withoutDuplicates = false;
    QString folder, name, extension;

    bool addFileName() const override { return false; }
    bool addBlankLine() const override { return false; }
    bool removeDuplicates() const override { return withoutDuplicates; }
    Encoding encoding() const override { return textEncoding; }
    QString outputFolder() const override { return folder; }
    QString outputName() const override { return name; }
    QString outputExtension() const override { return extension; }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    WindowLikeOptions options;
    QList<FileRow> rows;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("-d")) {
            options.withoutDuplicates = true;
        } else if (args[i] == QStringLiteral("-e") && i + 1 < args.size()) {
            options.textEncoding = SelectedEncoding(args[++i]);
        } else if (args[i] == QStringLiteral("-o") && i + 1 < args.size()) {
            const QString output = args[++i];
            const qsizetype slash = output.lastIndexOf(u'/');
            options.folder = slash < 0 ? QStringLiteral(".") : output.left(slash);
            const QString fileName = output.mid(slash + 1);
            const qsizetype dot = fileName.lastIndexOf(u'.');
            options.name = dot > 0 ? fileName.left(dot) : fileName;
            options.extension = dot > 0 ? fileName.mid(dot) : QString();
        } else {
            rows.append(fileRowFor(args[i]));
        }
    }
    if (rows.size() < 2 || options.name.isEmpty()) {
        std::fprintf(stderr, "usage: pumpgap [-d] [-e ENCODING] -o OUTPUT FILE...\n");
        return 2;
    }

    using Clock = std::chrono::steady_clock;
    std::vector<Clock::time_point> moments{Clock::now()};
    MergeRun run(options);
    // What the window does besides pumping, so that its cost counts too.
    std::stop_source stop;
    int lastValue = -1;
    // The phase each pause ended in, for PUMPGAP_ALL: -1 while files are read.
    int phase = -1;
    std::vector<int> phases{phase};
    RunControl control{[&] {
                           moments.push_back(Clock::now());
                           phases.push_back(phase);
                       },
                       stop.get_token()};
    control.report = [&lastValue, &phase](RunPhase now, qint64 done, qint64 total) {
        phase = int(now);
        lastValue = total > 0 ? int(double(done) / double(total) * 10000) : 0;
    };
    run.setControl(std::move(control));
    run.setProgress([&lastValue](const MergeProgress &progress) {
        const double total = double(progress.fileCount) + double(progress.totalBytes);
        const double done =
            double(progress.filesDone) + double(std::min(progress.bytesRead, progress.totalBytes));
        lastValue = total > 0 ? int(done / total * 10000) : 0;
    });
    const MergeResult result = run.run(rows);
    moments.push_back(Clock::now());
    phases.push_back(phase);
    if (result.outcome != RunOutcome::Done) {
        std::fprintf(stderr, "pumpgap: %s\n", result.errorText.toLocal8Bit().constData());
        return 1;
    }
    double longest = 0;
    std::size_t where = 0;
    for (std::size_t i = 1; i < moments.size(); ++i) {
        const double gap =
            std::chrono::duration<double, std::milli>(moments[i] - moments[i - 1]).count();
        if (gap > longest) {
            longest = gap;
            where = i;
        }
    }
    std::fprintf(stderr, "pumpgap: the longest pause ends at moment %zu of %zu\n", where,
                 moments.size() - 1);
    if (qEnvironmentVariableIsSet("PUMPGAP_ALL")) {
        for (std::size_t i = 1; i < moments.size(); ++i) {
            const double gap =
                std::chrono::duration<double, std::milli>(moments[i] - moments[i - 1]).count();
            if (gap > 100)
                std::fprintf(stderr, "  %zu: %.0f ms, phase %d\n", i, gap, phases[i]);
        }
    }
    std::fprintf(stderr, "pumpgap: %zu pumps in %.1f s\n", moments.size() - 2,
                 std::chrono::duration<double>(moments.back() - moments.front()).count());
    std::printf("%.0f\n", longest);
    return 0;
}
