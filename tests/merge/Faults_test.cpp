// What the merge does when the system lets it down: names the file system
// refuses, memory running out, the process killed while it writes, and file
// names that a careless program would mangle or hand to a shell.

#include "MergeRunTest.h"

#include "merge/base/Exceptions.h"
#include "merge/base/FilePath.h"
#include "merge/disk/LineListFile.h"
#include "merge/files/FileList.h"
#include "merge/files/FileRow.h"
#include "merge/run/MergeRun.h"
#include "merge/run/MergeSettings.h"
#include "merge/text/Codec.h"
#include "merge/text/LineList.h"
#include "support/AddressSpace.h"
#include "support/ChildProcess.h"
#include "support/LoadFromFile.h"
#include "support/QtPrinters.h"
#include "support/RawNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <ostream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The run's fixture on UTF-8 output, its result as a yes or no.
class MergeFaultTest : public MergeRunTest {
protected:
    void SetUp() override
    {
        MergeRunTest::SetUp();
        m_settings.textEncoding = Encoding::Utf8;
    }

    // True when the run ended Done; failures land in m_errors.
    bool merge(const QList<FileRow> &rows, LineList *kept = nullptr)
    {
        return done(MergeRunTest::merge(rows, kept));
    }

    QStringList entries() const { return folderEntries(); }
};

QString createFailureText(const QString &path, int errorNumber)
{
    return QStringLiteral("ClassName: EFCreateError\rMessage: Cannot create file \"") + path
           + QStringLiteral("\". ") + systemErrorText(errorNumber);
}

// Output names the file system refuses: the run reports EFCreateError with
// the full path and writes nothing anywhere.
struct RefusedNameCase {
    const char *name;
    QString outputName;
    int errorNumber;
};

void PrintTo(const RefusedNameCase &c, std::ostream *os)
{
    *os << c.name;
}

class RefusedOutputNameTest : public MergeFaultTest,
                              public ::testing::WithParamInterface<RefusedNameCase> {};

TEST_P(RefusedOutputNameTest, isACreateErrorNamingTheFullPathAndNothingIsWritten)
{
    writeFile(QStringLiteral("a.txt"), "a\r\n");
    writeFile(QStringLiteral("b.txt"), "b\r\n");
    // What a name cut at its NUL would name: it must stay as it is.
    writeFile(QStringLiteral("cut"), "not to be replaced");
    const QStringList before = entries();
    m_settings.name = GetParam().outputName;

    EXPECT_FALSE(merge({row(QStringLiteral("a.txt")), row(QStringLiteral("b.txt"))}));
    const QString outputPath = m_dir.path() + u'/' + m_settings.name + m_settings.extension;
    EXPECT_EQ(m_errors, QStringList{createFailureText(outputPath, GetParam().errorNumber)});
    EXPECT_EQ(entries(), before);
    EXPECT_EQ(readFile(QStringLiteral("cut")), QByteArray("not to be replaced"));
}

INSTANTIATE_TEST_SUITE_P(
    Names, RefusedOutputNameTest,
    ::testing::Values(RefusedNameCase{"Over255Bytes", QString(252, u'n'), ENAMETOOLONG},
                      RefusedNameCase{"Over255BytesOfChinese", QString(85, u'书'), ENAMETOOLONG},
                      RefusedNameCase{"PathOverPathMax", QString(4100, u'/'), ENAMETOOLONG},
                      RefusedNameCase{"NulCharacter",
                                      QStringLiteral("cut") + QChar(u'\0') + QStringLiteral("x"),
                                      EINVAL}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(MergeFaultTest, folderTextWithNulNeverWritesWhereTheTextIsCut)
{
    writeFile(QStringLiteral("keep.txt"), "keep me");
    writeFile(QStringLiteral("a.txt"), "a\r\n");
    writeFile(QStringLiteral("b.txt"), "b\r\n");
    // A settings file with a NUL in the folder value gives such a text; cut
    // at the NUL, it would name keep.txt.
    m_settings.folder = path(QStringLiteral("keep.txt")) + QChar(u'\0') + QStringLiteral("/x");
    EXPECT_FALSE(merge({row(QStringLiteral("a.txt")), row(QStringLiteral("b.txt"))}));
    ASSERT_EQ(m_errors.size(), 1);
    EXPECT_TRUE(m_errors[0].startsWith(QStringLiteral("ClassName: EFCreateError\r")));
    EXPECT_EQ(readFile(QStringLiteral("keep.txt")), QByteArray("keep me"));
}

TEST_F(MergeFaultTest, inputPathWithNulIsNoFileAndNothingElseIsRead)
{
    writeFile(QStringLiteral("a.txt"), "a\r\n");
    writeFile(QStringLiteral("b.txt"), "b\r\n");
    writeFile(QStringLiteral("secret"), "not listed\r\n");
    const FileRow cut{m_dir.path() + u'/', QStringLiteral("secret") + QChar(u'\0') + u".txt"};
    EXPECT_TRUE(merge({row(QStringLiteral("a.txt")), cut, row(QStringLiteral("b.txt"))}));
    EXPECT_EQ(readFile(QStringLiteral("all.txt")), QByteArray("\xEF\xBB\xBF"
                                                              "a\r\nb\r\n"));
    LineList lines;
    EXPECT_THROW(LoadFromFile(lines, cut.folder + cut.fileName, Codec::forEncoding(Encoding::Utf8)),
                 EFOpenError);
}

// An input that is swapped for something else while the run lets the
// window work: the run takes what is there when the file's turn comes.
TEST_F(MergeFaultTest, inputsChangedWhileTheRunWaitsAreTakenAsTheyAreThen)
{
    writeFile(QStringLiteral("a.txt"), "a\r\n");
    writeFile(QStringLiteral("shrinks.txt"), "long content\r\nsecond line\r\n");
    writeFile(QStringLiteral("becomes-folder.txt"), "x\r\n");
    writeFile(QStringLiteral("becomes-link.txt"), "old\r\n");
    writeFile(QStringLiteral("target"), "through the link\r\n");
    int pumps = 0;
    MergeRun run(m_settings);
    run.setErrorHandler([this](const QString &text) { m_errors.append(text); });
    run.setControl(
        {[&]() {
             if (++pumps != 2)
                 return;
             ASSERT_TRUE(
                 ::truncate(QFile::encodeName(path(QStringLiteral("shrinks.txt"))).constData(), 4)
                 == 0);
             ASSERT_TRUE(QFile::remove(path(QStringLiteral("becomes-folder.txt"))));
             ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("becomes-folder.txt")));
             ASSERT_TRUE(QFile::remove(path(QStringLiteral("becomes-link.txt"))));
             ASSERT_TRUE(QFile::link(path(QStringLiteral("target")),
                                     path(QStringLiteral("becomes-link.txt"))));
         },
         {}});
    EXPECT_TRUE(run.run({row(QStringLiteral("a.txt")), row(QStringLiteral("shrinks.txt")),
                         row(QStringLiteral("becomes-folder.txt")),
                         row(QStringLiteral("becomes-link.txt"))})
                    .outcome
                == RunOutcome::Done);
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join(u'\n').toStdString();
    EXPECT_EQ(readFile(QStringLiteral("all.txt")), QByteArray("\xEF\xBB\xBF"
                                                              "a\r\nlong\r\nthrough the link\r\n"));
}

// A process killed at any moment of writing the output leaves the former
// output whole: the new one only ever replaces it complete.
TEST_F(MergeFaultTest, killedWhileWritingLeavesAWholeOutput)
{
    const QString target = path(QStringLiteral("all.txt"));
    LineList first;
    LineList second;
    for (int i = 0; i < 40000; ++i) {
        first.append(QStringLiteral("first version, line %1").arg(i));
        second.append(QStringLiteral("second, %1").arg(i));
    }
    const Codec &codec = Codec::forEncoding(Encoding::Unicode);
    SaveToFile(first, target, codec);
    const QByteArray firstBytes = readFile(QStringLiteral("all.txt"));
    SaveToFile(second, target, codec);
    const QByteArray secondBytes = readFile(QStringLiteral("all.txt"));
    ASSERT_NE(firstBytes, secondBytes);

    for (int round = 0; round < 12; ++round) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(ready[0]);
            for (int i = 0;; ++i) {
                SaveToFile(i % 2 ? second : first, target, codec);
                if (::write(ready[1], "w", 1) != 1)
                    ::_exit(3);
            }
        }
        ::close(ready[1]);
        // Let it finish a few writes, then kill it in the middle of the next.
        const int writes = 1 + QRandomGenerator::global()->bounded(4);
        char byte = 0;
        int done = 0;
        while (done < writes && ::read(ready[0], &byte, 1) == 1)
            ++done;
        ::usleep(useconds_t(QRandomGenerator::global()->bounded(20000)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ::close(ready[0]);
        EXPECT_EQ(done, writes);

        const QByteArray now = readFile(QStringLiteral("all.txt"));
        EXPECT_TRUE(now == firstBytes || now == secondBytes) << "round " << round;
        // A killed process cannot remove its temporary file; the next run
        // does not trip over it.
        for (const QString &entry : entries()) {
            if (entry != QStringLiteral("all.txt")) {
                EXPECT_TRUE(entry.startsWith(QStringLiteral(".txtmerge-"))) << entry.toStdString();
            }
        }
    }
}

TEST_F(MergeFaultTest, hugeInputWithMemoryExhaustedIsOutOfMemory)
{
#ifdef TXTMERGE_UNDER_ASAN
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit leaves";
#endif
    // Sparse files: large to read, nothing on the disk.
    constexpr qint64 kHuge = qint64(1) << 30;
    for (const char *name : {"huge.txt", "big.txt"}) {
        QFile file(path(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(std::strcmp(name, "huge.txt") == 0 ? kHuge : kHuge / 5));
    }
    writeFile(QStringLiteral("a.txt"), "a\r\n");
    writeFile(QStringLiteral("all.txt"), "former output");
    const int code = inChild([this]() {
        // Room for what is mapped now and a quarter of a gigabyte more: the
        // bytes of big.txt fit, their text twice as large does not, when
        // every line is kept (as for duplicate removal).
        rlimit limit{};
        ::getrlimit(RLIMIT_AS, &limit);
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return 2;
        qint64 mappedKb = 0;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmSize:"))
                mappedKb = line.mid(7).trimmed().split(' ').value(0).toLongLong();
        limit.rlim_cur = rlim_t(mappedKb * 1024 + (qint64(1) << 28));
        if (mappedKb == 0 || ::setrlimit(RLIMIT_AS, &limit) != 0)
            return 2;
        const QString expected = QStringLiteral("ClassName: EOutOfMemory\rMessage: Out of memory");
        for (const char *name : {"huge.txt", "big.txt"}) {
            m_errors.clear();
            LineList kept;
            if (merge({row(QStringLiteral("a.txt")), row(QString::fromLatin1(name))}, &kept))
                return 3;
            if (m_errors != QStringList{expected})
                return 4;
        }
        // The process goes on: the next merge works.
        m_errors.clear();
        if (!merge({row(QStringLiteral("a.txt")), row(QStringLiteral("a.txt"))}))
            return 5;
        return readFile(QStringLiteral("all.txt"))
                       == QByteArray("\xEF\xBB\xBF"
                                     "a\r\na\r\n")
                   ? 42
                   : 6;
    });
    EXPECT_EQ(code, 42);
}

// File names with what a shell or a careless parser would trip over: they
// are listed, merged and written under their own names, byte for byte.
struct OddNameCase {
    const char *name;
    QByteArray fileName;
};

void PrintTo(const OddNameCase &c, std::ostream *os)
{
    *os << c.name;
}

class OddFileNameTest : public MergeFaultTest, public ::testing::WithParamInterface<OddNameCase> {};

TEST_P(OddFileNameTest, isListedMergedAndWrittenUnderItsOwnName)
{
    const QByteArray rawPath = QFile::encodeName(m_dir.path()) + '/' + GetParam().fileName;
    const QString filePath = QFile::decodeName(rawPath);
    ASSERT_EQ(QFile::encodeName(filePath), rawPath);
    const int fd = ::open(rawPath.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "odd\r\n", 5), 5);
    ::close(fd);

    // Listed: the drop gives the path back, split into folder and name.
    const QString dropped = DroppedLocalPath(QUrl::fromLocalFile(filePath));
    EXPECT_EQ(dropped, filePath);
    const FileRow parts = fileRowFor(dropped);
    EXPECT_EQ(parts.folder, m_dir.path() + u'/');
    EXPECT_TRUE(IsMergeableKind(FileKind(parts.fileName)));
    EXPECT_EQ(FileSizeByName(dropped), 5);
    EXPECT_EQ(SizeText(FileSizeByName(dropped), QLocale::c()), QStringLiteral("0.00 KB"));

    // Merged, with its name line, into an output of the same odd name.
    writeFile(QStringLiteral("a.txt"), "a\r\n");
    m_settings.withFileName = true;
    m_settings.name = parts.fileName.chopped(4) + QStringLiteral(" out");
    EXPECT_TRUE(merge({row(QStringLiteral("a.txt")), {parts.folder, parts.fileName}}));
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join(u'\n').toStdString();
    const QByteArray output = readFile(m_settings.name + m_settings.extension);
    // A break in the name becomes a space: the name line stays one line.
    QString nameLine = parts.fileName.chopped(4);
    nameLine.replace(u'\r', u' ').replace(u'\n', u' ');
    EXPECT_EQ(output, QByteArray("\xEF\xBB\xBF"
                                 "a\r\na\r\n")
                          + nameLine.toUtf8() + QByteArray("\r\nodd\r\n"));
    // Nothing else appeared: no shell ran anything.
    EXPECT_EQ(entries().size(), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Names, OddFileNameTest,
    ::testing::Values(
        OddNameCase{"Spaces", "  two  spaces .txt"}, OddNameCase{"Quotes", "it's \"quoted\".txt"},
        OddNameCase{"Newline", "line\nbreak.txt"}, OddNameCase{"CarriageReturn", "cr\rhere.txt"},
        OddNameCase{"LeadingDash", "-rf.txt"}, OddNameCase{"LeadingDashes", "--help.TXT"},
        OddNameCase{"ShellMetacharacters", "$(touch x);`id`|&*?<>[]{}~!#.txt"},
        OddNameCase{"Backslash", "C:\\win\\path.rtf"}, OddNameCase{"Chinese", "第一章 开始.txt"},
        OddNameCase{"Percent", "100%25 %s %n.txt"}),
    [](const auto &info) { return std::string(info.param.name); });

// Names that are not UTF-8 (Latin-1, GBK from archives made elsewhere) are
// read and written under their exact bytes; only the name line shows them,
// as U+FFFD. Both ways: lines kept in a list, and output written as read.
TEST_F(MergeFaultTest, namesThatAreNotUtf8AreReadAndWrittenByTheirBytes)
{
    writeRawFile(m_dir.bytesOf("caf\xE9.txt"), "latin\r\n");
    writeRawFile(m_dir.bytesOf("\xB5\xDA\xD2\xBB.txt"), "gbk\r\n");
    const QString folder = pathFromBytes(QByteArray(m_dir.bytes() + '/'));
    m_settings.withFileName = true;
    m_settings.name = pathFromBytes("o\xFF");
    for (const bool streamed : {false, true}) {
        m_settings.constantDuringRun = streamed;
        ASSERT_TRUE(merge({{folder, pathFromBytes("caf\xE9.txt")},
                           {folder, pathFromBytes("\xB5\xDA\xD2\xBB.txt")}}))
            << m_errors.join(u'\n').toStdString();
        EXPECT_EQ(readRawFile(m_dir.bytesOf("o\xFF.txt")),
                  QByteArray("\xEF\xBB\xBF"
                             "caf\xEF\xBF\xBD\r\nlatin\r\n"
                             "\xEF\xBF\xBD\xEF\xBF\xBD\xD2\xBB\r\ngbk\r\n"));
        // Exactly that name, and none with U+FFFD in its place.
        EXPECT_EQ(rawEntries(m_dir.bytes()),
                  (QList<QByteArray>{"caf\xE9.txt", "o\xFF.txt", "\xB5\xDA\xD2\xBB.txt"}));
    }
}

} // namespace
