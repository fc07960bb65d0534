// The window's merge gives the bytes the command line gives, in every
// encoding, and with options changed between files the bytes of a merge that
// keeps every line with the same answers at the same moments.
#include "MergeButtonTest.h"

#include "merge/run/MergeRun.h"
#include "merge/run/MergeSettings.h"
#include "merge/text/Encoding.h"
#include "merge/text/LineList.h"
#include "support/QtPrinters.h"

#include <QComboBox>

namespace {

class MergeBytes : public MergeButton {
protected:
    void SetUp() override
    {
        MergeButton::SetUp();
        // Lines that each encoding reads in its own way: marks, the three
        // line breaks, bytes that do not decode, characters outside ASCII.
        writeFile(QStringLiteral("x.txt"), "\xEF\xBB\xBF"
                                           "one\r\nB\nzwei\r");
        writeFile(QStringLiteral("y.TXT"), QByteArray("\xFF\xFE"
                                                      "a\0\r\0\n\0\xE9\0",
                                                      10));
        writeFile(QStringLiteral("z.rtf"), "b\r\n\xE4\xB8\xAD\xFF\r\n+AGEA-\n");
        names = {QStringLiteral("x.txt"), QStringLiteral("y.TXT"), QStringLiteral("z.rtf")};
        list(names);
    }

    QList<FileRow> rows() const
    {
        QList<FileRow> rows;
        for (const QString &name : names)
            rows.append(FileRow(folder, name));
        return rows;
    }

    // The output of MergeRun with settings, named "expected", read and
    // removed; pump runs before each row.
    QByteArray mergedBy(MergeSettings settings, bool keepingLines,
                        const std::function<void(MergeSettings &)> &pump = {})
    {
        settings.folder = folder;
        settings.name = QStringLiteral("expected");
        MergeRun run(settings);
        run.setControl({[&] {
                            if (pump)
                                pump(settings);
                        },
                        {}});
        LineList lines;
        const MergeResult result = keepingLines ? run.run(rows(), lines) : run.run(rows());
        EXPECT_EQ(result.outcome, RunOutcome::Done) << result.errorText.toStdString();
        const QString output = folder + settings.name + settings.extension;
        const QByteArray bytes = readAll(output);
        QFile::remove(output);
        return bytes;
    }

    void chooseEncoding(Encoding encoding)
    {
        control<QComboBox>("chkEncode")->setCurrentText(encodingNames()[int(encoding)]);
    }

    QStringList names;
};

TEST_F(MergeBytes, windowGivesTheCommandLinesBytesInEveryEncoding)
{
    click(control<QCheckBox>("chkAddFileName"));
    click(control<QCheckBox>("chkAddBlankLine"));
    for (const Encoding encoding : {Encoding::Ansi, Encoding::Unicode, Encoding::UnicodeBigEndian,
                                    Encoding::Ascii, Encoding::Utf8, Encoding::Utf7}) {
        SCOPED_TRACE(encodingNames()[int(encoding)].toStdString());
        chooseEncoding(encoding);
        pressMerge();
        MergeSettings commandLine;
        commandLine.constantDuringRun = true;
        commandLine.withFileName = commandLine.withBlankLine = true;
        commandLine.textEncoding = encoding;
        EXPECT_EQ(readAll(folder + QStringLiteral("all.txt")), mergedBy(commandLine, false));
    }
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(MergeBytes, optionsChangedBetweenFilesGiveTheBytesOfKeepingEveryLine)
{
    // Step n runs when the run lets the window work for the n-th time, before
    // the n-th file; the same change is made to the settings of the merge
    // that keeps every line.
    struct Step {
        std::function<void()> onWindow;
        std::function<void(MergeSettings &)> onSettings;
    };
    const QList<Step> steps{
        {[&] { click(control<QCheckBox>("chkAddFileName")); },
         [](MergeSettings &s) { s.withFileName = true; }},
        {[&] { chooseEncoding(Encoding::Unicode); },
         [](MergeSettings &s) { s.textEncoding = Encoding::Unicode; }},
        {[&] {
             click(control<QCheckBox>("chkAddBlankLine"));
             chooseEncoding(Encoding::Utf8);
         },
         [](MergeSettings &s) {
             s.withBlankLine = true;
             s.textEncoding = Encoding::Utf8;
         }},
    };
    std::function<void(qsizetype)> post = [&](qsizetype step) {
        duringTheRun([&, step] {
            steps[step].onWindow();
            if (step + 1 < steps.size())
                post(step + 1);
        });
    };
    post(0);
    pressMerge();
    const QByteArray window = readAll(folder + QStringLiteral("all.txt"));

    MergeSettings settings;
    settings.textEncoding = Encoding::Ansi;
    int pumps = 0;
    EXPECT_EQ(window, mergedBy(settings, true, [&](MergeSettings &s) {
                  if (pumps < steps.size())
                      steps[pumps++].onSettings(s);
              }));
    EXPECT_TRUE(errors.isEmpty());
}

} // namespace
