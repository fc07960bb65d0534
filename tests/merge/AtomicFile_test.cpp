/*
 * Tests AtomicFile and SaveToFile in a real temporary folder. The target changes only on commit. A
 * new file takes its mode from the umask, a replaced file keeps its permission bits, and symbolic
 * links are followed to the file they name. No extra entry is left behind. Failures to create
 * raise EFCreateError with a fixed message naming the given path and the system's reason, and a
 * refused write raises EWriteError while the old bytes stay. Tests that change process limits run
 * in a child process, and permission refusals run as an unprivileged user, skipped where none is
 * available.
 */
#include "merge/base/Exceptions.h"
#include "merge/disk/AtomicFile.h"
#include "merge/disk/LineListFile.h"
#include "merge/text/Codec.h"
#include "merge/text/LineList.h"
#include "support/ChildProcess.h"
#include "support/QtPrinters.h"
#include "support/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// EXPECT rather than ASSERT, since ASSERT_* only works in functions returning void; a failed open
// is reported with the path.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// A fatal ASSERT here only leaves this helper, not the calling test, so callers go on even after a
// failed write.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type
// bits, so results compare with plain modes such as 0640.
mode_t permissionsOf(const QString &path)
{
    struct stat status {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    return status.st_mode & 07777;
}

// Hidden and system entries are listed too, so any leftover entry, dot-named or not, breaks the
// equality checks below.
QStringList entriesOf(const QTemporaryDir &dir)
{
    return QDir(dir.path())
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

class AtomicFileTest : public ::testing::Test {
protected:
    QString path(const char *name) const { return m_dir.filePath(QString::fromUtf8(name)); }

    // Each test gets a fresh temporary folder, removed again with the fixture.
    QTemporaryDir m_dir;
};

TEST_F(AtomicFileTest, createsNewFileWithModeFromUmask)
{
    // Under umask 027 the expected 0640 is 0666 with group-write and every other-bit cleared; the
    // old mask is restored only after the scope, so the commit happens under 027.
    const mode_t oldMask = ::umask(027);
    {
        AtomicFile file(path("new.txt"));
        file.write("abc");
        file.commit();
    }
    ::umask(oldMask);
    EXPECT_EQ(readAll(path("new.txt")), QByteArray("abc"));
    EXPECT_EQ(permissionsOf(path("new.txt")), mode_t(0640));
    EXPECT_EQ(entriesOf(m_dir), QStringList{QStringLiteral("new.txt")});
}

TEST_F(AtomicFileTest, replacesExistingFileKeepingItsPermissionBits)
{
    // The old content is longer than the new, so any leftover tail would show up in the read-back.
    writeAll(path("out.txt"), "old content that is longer");
    ASSERT_EQ(::chmod(QFile::encodeName(path("out.txt")).constData(), 0604), 0);
    AtomicFile file(path("out.txt"));
    file.write("new");
    file.commit();
    EXPECT_EQ(readAll(path("out.txt")), QByteArray("new"));
    EXPECT_EQ(permissionsOf(path("out.txt")), mode_t(0604));
    EXPECT_EQ(entriesOf(m_dir), QStringList{QStringLiteral("out.txt")});
}

TEST_F(AtomicFileTest, withoutCommitTargetIsUntouchedAndNothingIsLeft)
{
    writeAll(path("out.txt"), "old");
    {
        AtomicFile file(path("out.txt"));
        file.write("new");
        // A 3 MiB write after the first makes the discarded output large; the destructor runs
        // without commit.
        file.write(QByteArray(3 << 20, 'x'));
    }
    EXPECT_EQ(readAll(path("out.txt")), QByteArray("old"));
    EXPECT_EQ(entriesOf(m_dir), QStringList{QStringLiteral("out.txt")});
}

TEST_F(AtomicFileTest, symbolicLinkHasItsFileReplaced)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("real")));
    writeAll(path("real/data.txt"), "old");
    ASSERT_EQ(::chmod(QFile::encodeName(path("real/data.txt")).constData(), 0660), 0);
    // Relative link targets resolve from the link's folder: link2.txt leads to link.txt, then to
    // real/data.txt. The commit must write through both links and leave both in place.
    ASSERT_TRUE(QFile::link(QStringLiteral("real/data.txt"), path("link.txt")));
    ASSERT_TRUE(QFile::link(QStringLiteral("link.txt"), path("link2.txt")));
    AtomicFile file(path("link2.txt"));
    file.write("new");
    file.commit();
    EXPECT_TRUE(QFileInfo(path("link2.txt")).isSymLink());
    EXPECT_TRUE(QFileInfo(path("link.txt")).isSymLink());
    EXPECT_EQ(readAll(path("real/data.txt")), QByteArray("new"));
    EXPECT_EQ(permissionsOf(path("real/data.txt")), mode_t(0660));
    // Only data.txt remains in real, so nothing is left beside the real file either.
    EXPECT_EQ(QDir(path("real")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("data.txt")});
}

TEST_F(AtomicFileTest, danglingSymbolicLinkCreatesTheFileItNames)
{
    // target.txt does not exist yet; the commit creates it through the link.
    ASSERT_TRUE(QFile::link(QStringLiteral("target.txt"), path("link.txt")));
    AtomicFile file(path("link.txt"));
    file.write("new");
    file.commit();
    EXPECT_TRUE(QFileInfo(path("link.txt")).isSymLink());
    EXPECT_EQ(readAll(path("target.txt")), QByteArray("new"));
}

TEST_F(AtomicFileTest, largeWritesArriveInOrder)
{
    QByteArray expected;
    {
        AtomicFile file(path("big.bin"));
        for (int i = 0; i < 40; ++i) {
            // Every third piece, 14 of the 40, is 3 MiB, the others 1000 + i bytes, with letters
            // cycling, so a lost or reordered piece changes the result.
            const QByteArray piece((i % 3 == 0 ? 3 << 20 : 1000 + i), char('a' + i % 26));
            file.write(piece);
            expected += piece;
        }
        file.commit();
    }
    EXPECT_EQ(readAll(path("big.bin")), expected);
}

struct CreateFailureCase {
    const char *name;
    const char *target;
    const char *systemText;
};

// Lets gtest print each case by its name.
void PrintTo(const CreateFailureCase &c, std::ostream *os)
{
    *os << c.name;
}

class CreateFailureTest : public AtomicFileTest,
                          public ::testing::WithParamInterface<CreateFailureCase> {};

TEST_P(CreateFailureTest, raisesEFCreateErrorNamingTheGivenPath)
{
    // Every case needs the folder, the fifo and the link to the folder; each case names one of
    // them, or a path through one, as its target.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("folder")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("folder"), path("folderlink")));
    const QString target = path(GetParam().target);
    try {
        AtomicFile file(target);
        // Reached only if the constructor did not throw.
        FAIL() << "no failure";
    } catch (const EFCreateError &failure) {
        EXPECT_EQ(failure.className(), QStringLiteral("EFCreateError"));
        EXPECT_EQ(failure.message(), QStringLiteral("Cannot create file \"") + target
                                         + QStringLiteral("\". ")
                                         + QString::fromUtf8(GetParam().systemText));
    }
    // A failed creation leaves nothing new in the folder.
    EXPECT_EQ(entriesOf(m_dir), (QStringList{QStringLiteral("fifo"), QStringLiteral("folder"),
                                             QStringLiteral("folderlink")}));
}

// Case names become test-name suffixes; "fifo/out.txt" uses the fifo as a folder, hence "Not a
// directory".
INSTANTIATE_TEST_SUITE_P(
    Targets, CreateFailureTest,
    ::testing::Values(CreateFailureCase{"MissingFolder", "missing/out.txt",
                                        "No such file or directory"},
                      CreateFailureCase{"TargetIsFolder", "folder", "Is a directory"},
                      CreateFailureCase{"TargetIsLinkToFolder", "folderlink", "Is a directory"},
                      CreateFailureCase{"TargetIsFifo", "fifo", "Not a regular file"},
                      CreateFailureCase{"FolderIsAFile", "fifo/out.txt", "Not a directory"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(AtomicFileMessageTest, missingOutputFolderMessage)
{
    try {
        SaveToFile(LineList(), QStringLiteral("/no/such/folder/all.txt"),
                   Codec::forEncoding(Encoding::Utf8));
        FAIL() << "no failure";
    } catch (const EFCreateError &failure) {
        EXPECT_EQ(failure.message(),
                  QStringLiteral("Cannot create file \"/no/such/folder/all.txt\". "
                                 "No such file or directory"));
    }
}

TEST_F(AtomicFileTest, refusedWriteKeepsTheOldFile)
{
    writeAll(path("out.txt"), "old bytes");
    const QString target = path("out.txt");
    // A file-size limit makes the kernel refuse the write with EFBIG, as a
    // full disk would with ENOSPC.
    const int code = inChild([&target]() {
        // Ignoring SIGXFSZ makes a write past the limit fail with EFBIG instead of killing the
        // child.
        std::signal(SIGXFSZ, SIG_IGN);
        // 1000 lines of about 50 characters pass the 4096-byte limit well before the save ends.
        const rlimit limit{4096, 4096};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 2;
        try {
            LineList lines;
            for (int i = 0; i < 1000; ++i)
                lines.append(u"a line that is long enough to pass the limit soon");
            SaveToFile(lines, target, Codec::forEncoding(Encoding::Utf8));
        } catch (const EWriteError &failure) {
            // Exit codes tell the cases apart: 42 is the expected error, 3 a wrong message, 4
            // another exception, 2 no limit set, 1 no failure.
            return failure.message() == QStringLiteral("Stream write error") ? 42 : 3;
        } catch (...) {
            return 4;
        }
        return 1;
    });
    EXPECT_EQ(code, 42);
    EXPECT_EQ(readAll(target), QByteArray("old bytes"));
    EXPECT_EQ(entriesOf(m_dir), QStringList{QStringLiteral("out.txt")});
}

// Permission bits do not stop root, so the refusals are checked as an
// ordinary user (asUnprivileged).
void skipUnless(Unprivileged result, const QString &folder)
{
    // Skipped, not failed, where no unprivileged user can be used or cannot reach the folder.
    if (result == Unprivileged::Unavailable || result == Unprivileged::Unreachable)
        GTEST_SKIP() << unprivilegedSkipReason(result, folder);
    EXPECT_EQ(result, Unprivileged::Passed);
}

TEST_F(AtomicFileTest, readOnlyFolderIsRefused)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("locked")));
    // 0755 lets the unprivileged user reach the folder; 0555 on locked forbids creating anything
    // inside it.
    ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path("locked")).constData(), 0555), 0);
    const QString target = path("locked/out.txt");
    const Unprivileged result = asUnprivileged(m_dir.path(), [&target]() {
        try {
            AtomicFile file(target);
        } catch (const EFCreateError &failure) {
            return failure.message()
                   == QStringLiteral("Cannot create file \"") + target
                          + QStringLiteral("\". Permission denied");
        }
        return false;
    });
    skipUnless(result, m_dir.path());
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST_F(AtomicFileTest, readOnlyTargetIsRefusedInWritableFolder)
{
    // 0777 on the folder leaves the target's 0444 mode as the only refusal.
    ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0777), 0);
    const QString target = path("out.txt");
    writeAll(target, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0444), 0);
    const Unprivileged result = asUnprivileged(m_dir.path(), [&target]() {
        try {
            AtomicFile file(target);
        } catch (const EFCreateError &failure) {
            return failure.message().endsWith(QStringLiteral("\". Permission denied"));
        }
        return false;
    });
    skipUnless(result, m_dir.path());
    EXPECT_EQ(readAll(target), QByteArray("old"));
    EXPECT_EQ(entriesOf(m_dir), QStringList{QStringLiteral("out.txt")});
}

} // namespace
