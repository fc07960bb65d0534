/*
 * Runs MergeRun end to end to text output through MergeRunTest. It covers order and line endings,
 * name and blank lines, which inputs are passed over, how the output name and folder are formed,
 * and duplicate removal. For create, open, write and memory failures, it checks that the old
 * output stays and no other file appears. Tests needing another user or a resource limit run the
 * merge in a child through mergeInChild, whose prepare step applies the limit before the run. The
 * last tests change settings and the caller's list from the pump to show when a run takes them up.
 */
#include "MergeRunTest.h"

#include "merge/text/LineList.h"
#include "support/AddressSpace.h"
#include "support/ChildProcess.h"
#include "support/QtPrinters.h"
#include "support/ScopedEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The UTF-8 byte order mark, the only bytes a UTF-8 output holds when no input could be read.
const QByteArray utf8Mark("\xEF\xBB\xBF");

} // namespace

// "b" without a final newline still ends in CRLF, "c\n" has its LF turned into CRLF, and the
// fixture's ANSI output writes no mark.
TEST_F(MergeRunTest, joinsFilesInListOrderEachLineEndingInCrLf)
{
    const auto status = merge({writeFile(QStringLiteral("one.txt"), "a\r\nb"),
                               writeFile(QStringLiteral("two.txt"), "c\n")});
    expectDone(status);
    EXPECT_TRUE(m_errors.isEmpty());
    EXPECT_EQ(readFile(QStringLiteral("all.txt")), QByteArray("a\r\nb\r\nc\r\n"));
}

// The name line is the file name without its extension, whatever its case. The blank line after
// each file is five spaces and CRLF.
TEST_F(MergeRunTest, putsNameLineBeforeAndFiveSpacesAfterEachFile)
{
    m_settings.withFileName = true;
    m_settings.withBlankLine = true;
    expectDone(merge({writeFile(QStringLiteral("x.txt"), "a\r\nb\r\n"),
                      writeFile(QStringLiteral("y.TXT"), "c\r\n")}));
    EXPECT_EQ(readFile(QStringLiteral("all.txt")),
              QByteArray("x\r\na\r\nb\r\n     \r\ny\r\nc\r\n     \r\n"));
}

// A row whose file was removed produces nothing, not even its name line, and the run is still Done
// without an error.
TEST_F(MergeRunTest, deletedFileContributesNothingNotEvenItsNameLine)
{
    m_settings.withFileName = true;
    m_settings.withBlankLine = true;
    const FileRow gone = writeFile(QStringLiteral("gone.txt"), "lost\r\n");
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("gone.txt"))));
    expectDone(merge({writeFile(QStringLiteral("x.txt"), "a\r\n"), gone,
                      writeFile(QStringLiteral("y.txt"), "c\r\n")}));
    EXPECT_EQ(readFile(QStringLiteral("all.txt")),
              QByteArray("x\r\na\r\n     \r\ny\r\nc\r\n     \r\n"));
}

// The folder, pipe, dangling link and /dev/null are passed over without an error. The link to a
// regular file is read through, and its name line is the link's own name, not the target's.
TEST_F(MergeRunTest, passesOverFoldersPipesDevicesAndDanglingLinks)
{
    m_settings.withFileName = true;
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("folder.txt")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("pipe.txt"))).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(path(QStringLiteral("nowhere")), path(QStringLiteral("dangling.txt"))));
    writeFile(QStringLiteral("target.txt"), "through a link\r\n");
    ASSERT_TRUE(QFile::link(path(QStringLiteral("target.txt")), path(QStringLiteral("link.txt"))));
    expectDone(merge({row(QStringLiteral("folder.txt")), row(QStringLiteral("pipe.txt")),
                      row(QStringLiteral("dangling.txt")),
                      FileRow{QStringLiteral("/dev/"), QStringLiteral("null")},
                      row(QStringLiteral("link.txt"))}));
    EXPECT_TRUE(m_errors.isEmpty());
    EXPECT_EQ(readFile(QStringLiteral("all.txt")), QByteArray("link\r\nthrough a link\r\n"));
}

// Neither file exists, yet the run is Done and writes the mark alone.
TEST_F(MergeRunTest, allFilesVanishedWritesOnlyTheMark)
{
    m_settings.textEncoding = Encoding::Utf8;
    expectDone(merge({row(QStringLiteral("a.txt")), row(QStringLiteral("b.txt"))}));
    EXPECT_EQ(readFile(QStringLiteral("all.txt")), utf8Mark);
}

// The extension is appended even when the name already ends in it, giving all.txt.txt.
TEST_F(MergeRunTest, nameTextKeepsItsOwnExtension)
{
    m_settings.name = QStringLiteral("all.txt");
    expectDone(
        merge({writeFile(QStringLiteral("a.txt"), "a"), writeFile(QStringLiteral("b.txt"), "b")}));
    EXPECT_EQ(readFile(QStringLiteral("all.txt.txt")), QByteArray("a\r\nb\r\n"));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("all.txt"))));
}

// RTF input is copied byte for byte, not converted, and the output takes the .rtf extension.
TEST_F(MergeRunTest, rtfIsMergedAndWrittenAsPlainText)
{
    m_settings.extension = QStringLiteral(".rtf");
    m_settings.withFileName = true;
    expectDone(merge({writeFile(QStringLiteral("doc.rtf"), "{\\rtf1 hello}\r\n"),
                      writeFile(QStringLiteral("b.txt"), "b")}));
    EXPECT_EQ(readFile(QStringLiteral("all.rtf")),
              QByteArray("doc\r\n{\\rtf1 hello}\r\nb\r\nb\r\n"));
}

// The path gets two slashes before all.txt, which POSIX reads as one, so the output lands in the
// folder.
TEST_F(MergeRunTest, folderTextEndingInSeparatorGivesADoubledOne)
{
    m_settings.folder = m_dir.path() + u'/';
    expectDone(
        merge({writeFile(QStringLiteral("a.txt"), "a"), writeFile(QStringLiteral("b.txt"), "b")}));
    EXPECT_EQ(readFile(QStringLiteral("all.txt")), QByteArray("a\r\nb\r\n"));
}

TEST_F(MergeRunTest, folderTextWithLeadingSpaceIsUsedAsItStands)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral(" out")));
    const QString oldCurrent = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    // The leading space is not trimmed, and the relative folder is taken from the current
    // directory.
    m_settings.folder = QStringLiteral(" out");
    const auto status =
        merge({writeFile(QStringLiteral("a.txt"), "a"), writeFile(QStringLiteral("b.txt"), "b")});
    // The current directory is restored right after the run, before any check can end the test
    // early.
    QDir::setCurrent(oldCurrent);
    expectDone(status);
    EXPECT_EQ(readFile(QStringLiteral(" out/all.txt")), QByteArray("a\r\nb\r\n"));
}

// The lines read are b, A, a, B, an empty line, a, and one five-space line per file. Grouped
// without regard to case: {b, B}, {A, a, a}, the empty line, and three five-space lines. One of
// each is kept, the first read (A before a, b before B), and they are sorted: empty, spaces, A, b.
TEST_F(MergeRunTest, removeDuplicatesSortsAndKeepsOneOfEachGroup)
{
    const LocaleScope locale("en_US.UTF-8");
    m_settings.withoutDuplicates = true;
    m_settings.withBlankLine = true;
    expectDone(merge({writeFile(QStringLiteral("one.txt"), "b\r\nA\r\n"),
                      writeFile(QStringLiteral("two.txt"), "a\r\nB\r\n\r\n"),
                      writeFile(QStringLiteral("three.txt"), "a\r\n")}));
    EXPECT_EQ(readFile(QStringLiteral("all.txt")), QByteArray("\r\n     \r\nA\r\nb\r\n"));
}

// One MergeRun and one LineList are used for two runs. The second run's output and list hold only
// its own two lines, so the list is emptied at the start of a run.
TEST_F(MergeRunTest, secondRunHoldsNoLinesOfTheFirst)
{
    LineList merged;
    MergeRun run(m_settings);
    ASSERT_TRUE(done(run.run(
        {writeFile(QStringLiteral("a.txt"), "first"), writeFile(QStringLiteral("b.txt"), "second")},
        merged)));
    ASSERT_TRUE(done(run.run(
        {writeFile(QStringLiteral("c.txt"), "third"), writeFile(QStringLiteral("d.txt"), "fourth")},
        merged)));
    EXPECT_EQ(readFile(QStringLiteral("all.txt")), QByteArray("third\r\nfourth\r\n"));
    EXPECT_EQ(merged.count(), 2);
}

// The output one.txt is also the first input. Its old text is read before the file is replaced, so
// it appears once at the start.
TEST_F(MergeRunTest, outputMayReplaceOneOfItsInputs)
{
    m_settings.name = QStringLiteral("one");
    expectDone(merge({writeFile(QStringLiteral("one.txt"), "old one\r\n"),
                      writeFile(QStringLiteral("two.txt"), "two\r\n")}));
    EXPECT_EQ(readFile(QStringLiteral("one.txt")), QByteArray("old one\r\ntwo\r\n"));
}

TEST_F(MergeRunTest, missingOutputFolderIsACreateErrorNamingTheFullPath)
{
    m_settings.folder = path(QStringLiteral("no such folder"));
    LineList merged;
    MergeRun run(m_settings);
    run.setErrorHandler([this](const QString &text) { m_errors.append(text); });
    EXPECT_FALSE(done(
        run.run({writeFile(QStringLiteral("a.txt"), "a"), writeFile(QStringLiteral("b.txt"), "b")},
                merged)));
    // The message gives the class name, a carriage return, then the full output path and the
    // system's reason.
    EXPECT_EQ(m_errors, QStringList{QStringLiteral("ClassName: EFCreateError\rMessage: Cannot "
                                                   "create file \"")
                                    + path(QStringLiteral("no such folder/all.txt"))
                                    + QStringLiteral("\". No such file or directory")});
    EXPECT_EQ(folderEntries(), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
    // The lines of the interrupted run stay with the caller.
    EXPECT_EQ(merged.count(), 2);
}

TEST_F(MergeRunTest, unreadableInputStopsTheRunAndKeepsTheOldOutput)
{
    writeFile(QStringLiteral("all.txt"), "old\r\n");
    const FileRow locked = writeFile(QStringLiteral("locked.txt"), "secret");
    const QList<FileRow> rows{writeFile(QStringLiteral("a.txt"), "a"), locked,
                              writeFile(QStringLiteral("b.txt"), "b")};
    // Removes every permission bit from locked.txt, so the run's user cannot open it.
    ASSERT_TRUE(QFile::setPermissions(path(QStringLiteral("locked.txt")), {}));
    // The run gets a user that the permissions bind, even when the tests run
    // as root; the folder and the other files are open to it.
    ASSERT_TRUE(
        QFile::setPermissions(m_dir.path(), QFileDevice::ReadOther | QFileDevice::WriteOther
                                                | QFileDevice::ExeOther | QFileDevice::ReadOwner
                                                | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    // all.txt, a.txt and b.txt are made readable and writable by others, so only locked.txt is
    // refused.
    for (const QString &name :
         {QStringLiteral("all.txt"), QStringLiteral("a.txt"), QStringLiteral("b.txt")})
        ASSERT_TRUE(QFile::setPermissions(path(name),
                                          QFileDevice::ReadOther | QFileDevice::WriteOther
                                              | QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const QStringList before = folderEntries();
    const auto asNobody = [] {
        if (!becomeNobody())
            ::_exit(3);
    };
    const QByteArray folder = QFile::encodeName(m_dir.path());
    // Probe in a child process: exit code 0 only when the user nobody can write to the folder and
    // enter it.
    if (inChild([&] {
            asNobody();
            return ::access(folder.constData(), W_OK | X_OK) == 0 ? 0 : 1;
        })
        != 0)
        GTEST_SKIP() << "the temporary folder lies where the user nobody cannot go";

    // Both ways: lines kept in a list, and output written as files are read.
    for (const bool streamed : {false, true}) {
        m_settings.constantDuringRun = streamed;
        // The error comes back through the child's report. result.exited shows the child ended
        // with a code, not by a signal.
        const ChildRun result = mergeInChild(rows, asNobody);
        ASSERT_TRUE(result.exited);
        EXPECT_FALSE(result.succeeded);
        // The error names the file that could not be opened; the old output and the folder listing
        // are left as they were.
        EXPECT_EQ(result.error,
                  (QStringLiteral("ClassName: EFOpenError\rMessage: Cannot open file \"")
                   + path(QStringLiteral("locked.txt")) + QStringLiteral("\". Permission denied"))
                      .toUtf8());
        EXPECT_EQ(readFile(QStringLiteral("all.txt")), QByteArray("old\r\n"));
        EXPECT_EQ(folderEntries(), before);
    }
}

TEST_F(MergeRunTest, outputPathNamingAFolderFailsAndLeavesNoTemporaryFile)
{
    // A folder named all.txt stands where the output goes, so the run must fail. The error names
    // that path, the folder survives, and nothing else is added.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("all.txt")));
    EXPECT_FALSE(done(
        merge({writeFile(QStringLiteral("a.txt"), "a"), writeFile(QStringLiteral("b.txt"), "b")})));
    ASSERT_EQ(m_errors.size(), 1);
    EXPECT_TRUE(m_errors[0].contains(path(QStringLiteral("all.txt")))) << m_errors[0].toStdString();
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("all.txt"))).isDir());
    EXPECT_EQ(folderEntries(), (QStringList{QStringLiteral("a.txt"), QStringLiteral("all.txt"),
                                            QStringLiteral("b.txt")}));
}

TEST_F(MergeRunTest, failedWriteLeavesTheOldOutputIntact)
{
    const QByteArray big(200000, 'x');
    const QList<FileRow> rows{writeFile(QStringLiteral("a.txt"), big),
                              writeFile(QStringLiteral("b.txt"), big)};
    writeFile(QStringLiteral("all.txt"), "old output\r\n");
    const QStringList before = folderEntries();

    // Each pass raises a write error, one with lines gathered first, one writing while reading.
    for (const bool streamed : {false, true}) {
        m_settings.constantDuringRun = streamed;
        const ChildRun result = mergeInChild(rows, [] {
            // The file system refuses to let any file grow past 64 KiB.
            ::signal(SIGXFSZ, SIG_IGN);
            // 65,536 bytes per file, while the two 200,000-byte inputs need over 400,000, so the
            // output's write fails partway.
            const rlimit limit{65536, 65536};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
        ASSERT_TRUE(result.exited);
        EXPECT_FALSE(result.succeeded);
        EXPECT_TRUE(result.error.startsWith("ClassName: EWriteError\rMessage: "))
            << result.error.toStdString();
        EXPECT_EQ(readFile(QStringLiteral("all.txt")), QByteArray("old output\r\n"));
        EXPECT_EQ(folderEntries(), before);
    }
}

// The address space is capped at what is already mapped plus 16 MiB, half the 32 MiB of the single
// line. Holding it must fail, be reported as EOutOfMemory with this exact text, and leave the old
// output.
TEST_F(MergeRunTest, runningOutOfMemoryIsReportedAndKeepsTheOldOutput)
{
#if defined(TXTMERGE_UNDER_ASAN)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#else
    writeFile(QStringLiteral("all.txt"), "old output\r\n");
    // A file is read a piece at a time, but a line is held whole: one line
    // longer than memory allows.
    const FileRow huge = writeFile(QStringLiteral("huge.txt"), QByteArray(32 << 20, 'x'));
    const FileRow small = writeFile(QStringLiteral("a.txt"), "a");
    const QStringList before = folderEntries();
    for (const bool streamed : {false, true}) {
        m_settings.constantDuringRun = streamed;
        // a.txt comes first, so one file is merged before the memory runs out.
        const ChildRun result = mergeInChild({small, huge}, [] {
            if (!limitAddressSpaceToMappedPlus(16 << 20))
                ::_exit(3);
        });
        ASSERT_TRUE(result.exited);
        EXPECT_FALSE(result.succeeded);
        EXPECT_EQ(result.error, QByteArray("ClassName: EOutOfMemory\rMessage: Out of memory"));
        EXPECT_EQ(readFile(QStringLiteral("all.txt")), QByteArray("old output\r\n"));
        EXPECT_EQ(folderEntries(), before);
    }
#endif
}

// The pump runs once before each file. At the second pump, before y.txt, name lines go on and the
// name changes. At the third, before z.txt, name lines go off and the encoding becomes Unicode.
TEST_F(MergeRunTest, optionsChangedWhileRunningApplyFromTheNextFile)
{
    const QList<FileRow> rows{writeFile(QStringLiteral("x.txt"), "a"),
                              writeFile(QStringLiteral("y.txt"), "b"),
                              writeFile(QStringLiteral("z.txt"), QByteArray("\xFF\xFE"
                                                                            "c\0",
                                                                            4))};
    int pumped = 0;
    m_pump = [&] {
        ++pumped;
        if (pumped == 2) {
            m_settings.withFileName = true;
            m_settings.name = QStringLiteral("changed");
        }
        if (pumped == 3) {
            m_settings.withFileName = false;
            m_settings.textEncoding = Encoding::Unicode;
        }
    };
    expectDone(merge(rows));
    // The output was begun as all.txt: the files are read a second time.
    EXPECT_EQ(pumped, 6);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("all.txt"))));
    // UTF-16LE with its mark. Only y.txt, the file begun while withFileName was on, has a name
    // line. z.txt's own mark does not appear in the text. The 26 bytes are 2 of mark plus four
    // lines of 6 bytes: a, y, b and c, each followed by CR LF.
    EXPECT_EQ(readFile(QStringLiteral("changed.txt")),
              QByteArray("\xFF\xFE"
                         "a\0\r\0\n\0y\0\r\0\n\0b\0\r\0\n\0c\0\r\0\n\0",
                         26));
}

TEST_F(MergeRunTest, rowsRemovedFromTheCallersListDuringARunAreStillMerged)
{
    QList<FileRow> rows{writeFile(QStringLiteral("a.txt"), "a"),
                        writeFile(QStringLiteral("b.txt"), "b"),
                        writeFile(QStringLiteral("c.txt"), "c")};
    MergeRun run(m_settings);
    // The pump empties the caller's list at every checkpoint, yet all three files are still merged
    // in order.
    run.setControl({[&rows] { rows.clear(); }, {}});
    expectDone(run.run(rows));
    EXPECT_EQ(readFile(QStringLiteral("all.txt")), QByteArray("a\r\nb\r\nc\r\n"));
}

TEST_F(MergeRunTest, progressCountsFilesAndBytes)
{
    QList<MergeProgress> reports;
    MergeRun run(m_settings);
    run.setProgress([&reports](const MergeProgress &p) { reports.append(p); });
    ASSERT_TRUE(
        done(run.run({writeFile(QStringLiteral("a.txt"), "abc"), row(QStringLiteral("gone.txt")),
                      writeFile(QStringLiteral("b.txt"), "de")})));
    // One report before any file and one after each of the three, so four.
    ASSERT_EQ(reports.size(), 4);
    // gone.txt counts as a finished file but adds no bytes: 0 and 0, then 1 and 3, 2 and 3, 3 and
    // 5. The total of 5 bytes counts only the files that exist (3 + 2).
    const QList<std::pair<qsizetype, qint64>> expected{{0, 0}, {1, 3}, {2, 3}, {3, 5}};
    for (qsizetype i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].fileCount, 3);
        EXPECT_EQ(reports[i].totalBytes, 5);
        EXPECT_EQ(reports[i].filesDone, expected[i].first);
        EXPECT_EQ(reports[i].bytesRead, expected[i].second);
    }
}
