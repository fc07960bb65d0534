#include "cli/CommandLine.h"
#include "cli/ProgressBar.h"
#include "merge/files/FileRow.h"
#include "merge/run/MergeCommand.h"
#include "merge/run/MergeRun.h"
#include "merge/run/MergeSettings.h"
#include "merge/text/Codec.h"
#include "merge/text/EncodingDetection.h"
#include "merge/base/FilePath.h"
#include "merge/disk/TemporaryFileCleanup.h"
#include "words/CliWords.h"
#include "words/MergeWords.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>

namespace {

void print(std::FILE *stream, const QString &text)
{
    std::fputs(text.toUtf8().constData(), stream);
}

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

QList<FileRow> rowsOf(const QStringList &files)
{
    QList<FileRow> rows;
    rows.reserve(files.size());
    for (const QString &file : files)
        rows.append(fileRowFor(file));
    return rows;
}

} // namespace

int main(int argc, char **argv)
{
    installTemporaryFileCleanup();
    QCoreApplication app(argc, argv);
    const CommandLine command = CommandLine::parse(CommandLine::arguments(argc, argv));
    switch (command.action) {
    case CommandLine::Action::Help:
        print(stdout, CommandLine::helpText());
        return 0;
    case CommandLine::Action::Version:
        print(stdout, QStringLiteral("txtmerge-cli " TXTMERGE_VERSION "\n"));
        return 0;
    case CommandLine::Action::UsageError:
        print(stderr, QStringLiteral("txtmerge-cli: ") + command.usageError
                          + QStringLiteral("\nTry 'txtmerge-cli --help' for more information.\n"));
        return 2;
    case CommandLine::Action::Merge:
        break;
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
    settings.temporaryFolder = command.temporaryDirectory;
    settings.asBook = command.writesBook();
    settings.title = command.title;
    settings.author = command.author;
    // "-" is standard output, for pipelines; "./-" is a file of that name.
    settings.toStandardOutput = command.output == u"-";
    splitOutputPath(command.output, settings);

    // The window's checks: a name that is only blanks, and fewer than two files.
    const QString fileName = settings.name + settings.extension;
    MergeCheck check = CheckMergeCommand(command.output, fileName, command.files.size());
    if (check.passed)
        check = CheckBookMerge(command.writesBook(), command.removeDuplicates);
    if (!check.passed) {
        print(stderr, mergeCheckText(check.failure) + u'\n');
        return 2;
    }

    ProgressBar bar(stderr);
    MergeRun run(settings);
    run.setProgress([&bar](const MergeProgress &progress) { bar.update(progress); });
    const QByteArray stopping = (u'\n' + mergeStoppingText() + u'\n').toUtf8();
    const InterruptStop interrupt([&stopping] { std::fputs(stopping.constData(), stderr); });
    RunControl control{{}, interrupt.token()};
    control.report = [&bar](RunPhase phase, qint64 done, qint64 total) {
        bar.phase(phase, done, total);
    };
    run.setControl(std::move(control));
    if (command.verbose)
        run.setInputReport([&bar](const QString &path, const DetectedEncoding &found) {
            bar.finish();
            print(stderr,
                  QStringLiteral("%1: %2%3\n")
                      .arg(displayName(path), found.codec->displayName(),
                           found.confident ? QString() : QStringLiteral(" (not recognised)")));
        });
    MergeResult result = run.run(rowsOf(command.files));
    bar.finish();
    if (result.outcome == RunOutcome::Stopped) {
        print(stderr, mergeStoppedText() + u'\n');
        // As a shell reports a program ended by the interrupt.
        return 128 + SIGINT;
    }
    if (result.outcome != RunOutcome::Done) {
        result.errorText.replace(u'\r', u'\n');
        print(stderr, result.errorText + u'\n');
        return 1;
    }
    // The merged bytes own standard output when they go there.
    print(settings.toStandardOutput ? stderr : stdout, mergeSucceededText() + u'\n');
    return 0;
}
