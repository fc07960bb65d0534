#include "cli/CommandLine.h"
#include "cli/ErrorText.h"
#include "cli/PassedOver.h"
#include "cli/ProgressBar.h"
#include "cli/WorkingFolder.h"
#include "console/LocaleText.h"
#include "console/StandardStreams.h"
#include "merge/base/FilePath.h"
#include "merge/dedup/MemoryBudget.h"
#include "merge/disk/TemporaryFileCleanup.h"
#include "merge/files/FileRow.h"
#include "merge/run/MergeCommand.h"
#include "merge/run/MergeRun.h"
#include "merge/run/MergeSettings.h"
#include "merge/text/Codec.h"
#include "merge/text/EncodingDetection.h"
#include "words/CliWords.h"
#include "words/MergeWords.h"

#include <QCoreApplication>
#include <QMap>

#include <algorithm>

#include <csignal>
#include <cstdio>

namespace {

// OUTPUT split so that folder + "/" + name + extension is OUTPUT again.
void splitOutputPath(const QString &output, MergeSettings &settings)
{
    const qsizetype slash = output.lastIndexOf(u'/');
    // A bare name lies in the current folder; "/name" in the root folder.
    settings.folder = slash < 0 ? QStringLiteral(".") : output.left(slash);
    const QString fileName = output.mid(slash + 1);
    const qsizetype dot = fileName.lastIndexOf(u'.');
    settings.name = dot > 0 ? fileName.left(dot) : fileName;
    settings.extension = dot > 0 ? fileName.mid(dot) : QString();
}

// Only for a failure's text, which names the file it failed at.
QStringList pathsOf(const QList<FileRow> &rows)
{
    QStringList paths;
    paths.reserve(rows.size());
    for (const FileRow &row : rows)
        paths.append(row.path());
    return paths;
}

} // namespace

int main(int argc, char **argv)
{
    openClosedStandardStreams();
    installTemporaryFileCleanup();
    QCoreApplication app(argc, argv);
    CommandLine command = CommandLine::parse(CommandLine::arguments(argc, argv));
    switch (command.action) {
    case CommandLine::Action::Help:
        printText(stdout, CommandLine::helpText());
        return 0;
    case CommandLine::Action::Version:
        printText(stdout, QStringLiteral("txtmerge-cli " TXTMERGE_VERSION "\n"));
        return 0;
    case CommandLine::Action::UsageError:
        printText(stderr,
                  QStringLiteral("txtmerge-cli: ") + command.usageError
                      + QStringLiteral("\nTry 'txtmerge-cli --help' for more information.\n"));
        return 2;
    case CommandLine::Action::Merge:
        break;
    }

    // The names given, then those the lists give.
    if (const QString refusal = relativeNameRefusal(command.namedPaths()); !refusal.isEmpty()) {
        printText(stderr, refusal + u'\n');
        return 1;
    }
    if (const QString failure = command.takeListedFiles(); !failure.isEmpty()) {
        printText(stderr, QStringLiteral("txtmerge-cli: ") + failure + u'\n');
        return 1;
    }
    // Listed names too; the first relative one stands for all of them.
    const auto relative =
        std::find_if(command.files.cbegin(), command.files.cend(),
                     [](const FileRow &row) { return !row.folder.startsWith(u'/'); });
    if (const QString refusal =
            relative == command.files.cend() ? QString() : relativeNameRefusal({relative->path()});
        !refusal.isEmpty()) {
        printText(stderr, refusal + u'\n');
        return 1;
    }

    MergeSettings settings;
    settings.textEncoding = command.encoding;
    settings.withFileName = command.addFileName;
    settings.withBlankLine = command.addBlankLine;
    settings.withoutDuplicates = command.removeDuplicates;
    settings.detectEncodings = command.detectInputEncoding;
    settings.readEncoding = command.inputEncoding;
    settings.constantDuringRun = true;
    settings.memory = command.memory;
    settings.asBook = command.writesBook();
    settings.title = command.title;
    settings.author = command.author;
    // "-" is standard output, for pipelines; "./-" is a file of that name.
    settings.toStandardOutput = command.output == u"-";
    splitOutputPath(command.output, settings);
    settings.temporaryFolder = command.temporaryDirectory;
    // Without an output folder, spill where sort does rather than into the
    // current folder, which a pipeline may run in anywhere.
    if (settings.toStandardOutput && settings.temporaryFolder.isEmpty())
        settings.temporaryFolder = defaultSpillFolder(QString());

    // The window's checks: a name that is only blanks, and fewer than two
    // files. The output always has a folder (a bare name lies in the current
    // one), so only its name can be missing.
    const QString fileName = settings.name + settings.extension;
    MergeCheck check = CheckMergeCommand(QStringLiteral("."), fileName, command.files.size());
    if (check.passed)
        check = CheckBookMerge(command.writesBook(), command.removeDuplicates);
    if (!check.passed) {
        printText(stderr, mergeCheckText(check.failure) + u'\n');
        return 2;
    }

    // The window's rule leaves out what is not a file to merge; here each one
    // is named, so that a mistyped name is not lost without a word.
    for (const FileRow &row : std::as_const(command.files)) {
        const QString file = row.path();
        if (const std::optional<PassedOver> why = whyPassedOver(file))
            printText(stderr, passedOverText(file, *why) + u'\n');
    }

    ProgressBar bar(stderr);
    MergeRun run(settings);
    run.setProgress([&bar](const MergeProgress &progress) { bar.update(progress); });
    const QByteArray stopping = inLocaleEncoding(u'\n' + mergeStoppingText() + u'\n');
    const InterruptStop interrupt([&stopping] { std::fputs(stopping.constData(), stderr); });
    RunControl control{{}, interrupt.token()};
    control.report = [&bar](RunPhase phase, qint64 done, qint64 total) {
        bar.phase(phase, done, total);
    };
    run.setControl(std::move(control));
    if (command.verbose)
        run.setInputReport([&bar](const QString &path, const DetectedEncoding &found) {
            bar.finish();
            printText(stderr,
                      QStringLiteral("%1: %2%3\n")
                          .arg(displayName(path), found.codec->displayName(),
                               found.confident ? QString() : QStringLiteral(" (not recognised)")));
        });
    // Each file once, though a run that writes again reads the files twice.
    QMap<QString, std::pair<qsizetype, QString>> notText;
    QStringList notTextOrder;
    run.setNotTextReport([&](const QString &path, qsizetype bytes, const Codec &codec) {
        if (!notText.contains(path))
            notTextOrder.append(path);
        notText.insert(path, {bytes, codec.displayName()});
    });
    const MergeResult result = run.run(command.files);
    bar.finish();
    for (const QString &path : std::as_const(notTextOrder)) {
        const auto &[bytes, encoding] = notText[path];
        printText(stderr, notTextBytesText(displayName(path), bytes, encoding) + u'\n');
    }
    if (result.outcome == RunOutcome::Stopped) {
        printText(stderr, (settings.toStandardOutput ? mergeStoppedOnStandardOutputText()
                                                     : mergeStoppedText())
                              + u'\n');
        // As a shell reports a program ended by the interrupt.
        return 128 + SIGINT;
    }
    if (result.outcome != RunOutcome::Done) {
        const QString output = settings.folder + u'/' + settings.name + settings.extension;
        printText(stderr, errorTextForTerminal(
                              result.errorText,
                              pathsOf(command.files)
                                  + QStringList{output, settings.folder, settings.temporaryFolder})
                              + u'\n');
        return 1;
    }
    // The merged bytes own standard output when they go there.
    printText(settings.toStandardOutput ? stderr : stdout, mergeSucceededText() + u'\n');
    return 0;
}
