// What replacing the output must never do: leave its temporary file behind
// when the program is ended by a signal, write through a link into a device,
// a pipe or another process's open file, follow a link another user planted,
// or give a vague reason when the system says no.

#include "merge/base/Exceptions.h"
#include "merge/disk/AtomicFile.h"
#include "merge/disk/TemporaryFileCleanup.h"
#include "merge/run/MergeRun.h"
#include "merge/run/MergeSettings.h"
#include "support/ChildProcess.h"
#include "support/QtPrinters.h"
#include "support/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <ostream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Each test works in its own temporary folder. The helpers read, write and list files by names
// relative to it.
class OutputSafetyTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // An ASSERT here returns only from this helper, not from the test calling it.
    void writeFile(const QString &name, const QByteArray &bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QByteArray readFile(const QString &name) const
    {
        QFile file(path(name));
        // "<missing>" stands for an unreadable file, so an expected empty content can never match
        // a missing one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QStringList entries(const QString &folder = QString()) const
    {
        // Hidden and system entries are listed too, so a leftover dot-named temporary still shows.
        // Sorting by name makes lists compare in a fixed order.
        return QDir(path(folder))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDir::Name);
    }

    // The message of the EFCreateError that opening target raises, or what
    // went otherwise.
    static QString createFailure(const QString &target)
    {
        // Opening the target is the step that refuses it. If nothing is thrown, the file leaves
        // scope uncommitted.
        try {
            AtomicFile file(target);
        } catch (const EFCreateError &failure) {
            return failure.message();
        }
        return QStringLiteral("<no failure>");
    }

    QTemporaryDir m_dir;
};

// Ends the child however the test ends.
struct ChildGuard {
    // Both -1 and the 0 that the forked child sees skip the kill, so only the parent's copy ends
    // the child.
    pid_t pid = -1;
    ~ChildGuard()
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

struct SignalCase {
    const char *name;
    int signalNumber;
    // Whether the child first writes through an AtomicFile with a named temporary, which must then
    // show in the folder.
    bool namedTemporary;
};

void PrintTo(const SignalCase &c, std::ostream *os)
{
    *os << c.name;
}

class EndingSignalTest : public OutputSafetyTest,
                         public ::testing::WithParamInterface<SignalCase> {};

// A child installs the cleanup, starts writing the output, tells us and
// waits to be ended by the signal.
TEST_P(EndingSignalTest, endsTheProgramLeavingOnlyTheOldOutput)
{
    writeFile(QStringLiteral("all.txt"), "old output\r\n");
    // 3 << 20 bytes, 3,145,728, so the output holds plenty of data when the child stops after this
    // first file.
    writeFile(QStringLiteral("a.txt"), QByteArray(3 << 20, 'a'));
    writeFile(QStringLiteral("b.txt"), "b\r\n");
    // After the signal, the folder must list exactly these entries again.
    const QStringList before = entries();
    const bool named = GetParam().namedTemporary;
    const QString target = path(QStringLiteral("all.txt"));
    MergeSettings settings;
    settings.folder = m_dir.path();
    settings.name = QStringLiteral("all");
    settings.textEncoding = Encoding::Utf8;
    settings.constantDuringRun = true;
    const QList<FileRow> rows{{m_dir.path() + u'/', QStringLiteral("a.txt")},
                              {m_dir.path() + u'/', QStringLiteral("b.txt")}};

    // The child writes one byte once writing is under way. The parent blocks on it, so the signal
    // never arrives before the output exists.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    ChildGuard child{::fork()};
    if (child.pid == 0) {
        ::close(ready[0]);
        // SIGQUIT's default action dumps core; a zero limit keeps such a file from being made.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        // A runner started in the background may hand us SIGINT ignored,
        // which the cleanup rightly leaves alone.
        std::signal(GetParam().signalNumber, SIG_DFL);
        // Installed before any temporary exists, so none is made without it.
        installTemporaryFileCleanup();
        // Never returns: the child waits until the parent's signal ends it, and exits with 3 if it
        // cannot tell the parent.
        const auto tellAndWait = [&ready]() {
            if (::write(ready[1], "w", 1) != 1)
                ::_exit(3);
            for (;;)
                ::pause();
        };
        try {
            // In the named case the child stops here, holding the named temporary, and never
            // reaches the merge run below.
            if (named) {
                OutputTarget output(target);
                output.namedTemporary = true;
                AtomicFile file(output);
                file.write(QByteArray(3 << 20, 'x'));
                tellAndWait();
            }
            MergeRun run(settings);
            // Unnamed case: the child pauses between the two input files, midway through writing
            // the output.
            run.setProgress([&](const MergeProgress &progress) {
                if (progress.filesDone == 1)
                    tellAndWait();
            });
            run.run(rows);
        } catch (...) {
        }
        ::_exit(4);
    }
    ::close(ready[1]);
    char byte = 0;
    // The parent closed its own write end first, so a child that dies without writing gives end of
    // file instead of a hang.
    const bool started = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    ASSERT_TRUE(started);
    // Only a named temporary may appear, with the ".txtmerge-" prefix; in the unnamed case none
    // may.
    bool tempVisible = false;
    for (const QString &entry : entries())
        tempVisible = tempVisible || entry.startsWith(QStringLiteral(".txtmerge-"));
    EXPECT_EQ(tempVisible, named);

    ASSERT_EQ(::kill(child.pid, GetParam().signalNumber), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child.pid, &status, 0), child.pid);
    // The child is reaped, so the guard must not kill a pid the system may reuse.
    child.pid = -1;
    // The child must end by this very signal, not exit with a code after catching it.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), GetParam().signalNumber);
    EXPECT_EQ(entries(), before);
    EXPECT_EQ(readFile(QStringLiteral("all.txt")), QByteArray("old output\r\n"));
}

// SIGINT and SIGTERM run in both ways; the other signals run only with a named temporary.
INSTANTIATE_TEST_SUITE_P(Signals, EndingSignalTest,
                         ::testing::Values(SignalCase{"InterruptUnnamed", SIGINT, false},
                                           SignalCase{"TerminateUnnamed", SIGTERM, false},
                                           SignalCase{"InterruptNamed", SIGINT, true},
                                           SignalCase{"TerminateNamed", SIGTERM, true},
                                           SignalCase{"HangUpNamed", SIGHUP, true},
                                           SignalCase{"QuitNamed", SIGQUIT, true},
                                           SignalCase{"BrokenPipeNamed", SIGPIPE, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(OutputSafetyTest, fileSizeLimitIsAWriteErrorNamingThePathAndTheReason)
{
    writeFile(QStringLiteral("all.txt"), "old");
    const QString target = path(QStringLiteral("all.txt"));
    // Returns 42 only when the EWriteError has exactly the expected message, detail and box text.
    // It returns 3 when the text differs, 1 when nothing throws and 2 when the limit cannot be
    // set.
    const int code = inChild([&target]() {
        installTemporaryFileCleanup();
        // A 4096-byte limit, far below the 3 MiB written, makes the write fail with EFBIG.
        const rlimit limit{4096, 4096};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 2;
        try {
            AtomicFile file(target);
            file.write(QByteArray(3 << 20, 'x'));
            file.commit();
        } catch (const EWriteError &failure) {
            const QString detail =
                QStringLiteral("Output: ") + target + QStringLiteral(": ") + systemErrorText(EFBIG);
            // The box text joins its lines with '\r', and the detail follows the last one.
            return failure.message() == QStringLiteral("Stream write error")
                           && failure.detail() == detail
                           && errorBoxText(failure)
                                  == QStringLiteral("ClassName: EWriteError\rMessage: Stream "
                                                    "write error\r")
                                         + detail
                       ? 42
                       : 3;
        }
        return 1;
    });
    EXPECT_EQ(code, 42);
    // After the failed write, the old output is intact and no temporary remains.
    EXPECT_EQ(readFile(QStringLiteral("all.txt")), QByteArray("old"));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("all.txt")});
}

// "-o /dev/stdout >> log.txt": the link chain ends at a regular file, but
// through /proc, where it names what a process has open.
TEST_F(OutputSafetyTest, linksThroughProcAndDevicesAreNotRegularFiles)
{
    writeFile(QStringLiteral("log.txt"), "earlier lines\n");
    // Opened for appending, as a shell's ">>" would. The first three targets below reach this
    // descriptor through /proc or /dev/fd.
    const int log = ::open(QFile::encodeName(path(QStringLiteral("log.txt"))).constData(),
                           O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(log, 0);
    const QString open = QStringLiteral("/proc/self/fd/") + QString::number(log);
    ASSERT_TRUE(QFile::link(open, path(QStringLiteral("stdout"))));
    const QStringList targets{open,
                              QStringLiteral("/dev/fd/") + QString::number(log),
                              path(QStringLiteral("stdout")),
                              QStringLiteral("/dev/stdout"),
                              QStringLiteral("/dev/null"),
                              QStringLiteral("/dev/full")};
    // Each target is refused as not a regular file, even where the link chain ends at log.txt.
    for (const QString &target : targets) {
        EXPECT_EQ(createFailure(target), QStringLiteral("Cannot create file \"") + target
                                             + QStringLiteral("\". Not a regular file"));
    }
    ::close(log);
    // No byte went into the log, and no device was replaced.
    EXPECT_EQ(readFile(QStringLiteral("log.txt")), QByteArray("earlier lines\n"));
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("log.txt"), QStringLiteral("stdout")}));
    EXPECT_TRUE(QFileInfo(QStringLiteral("/dev/null")).exists());
}

struct PlantedLinkCase {
    const char *name;
    bool linkOurs;
    bool folderOfLinkOwner;
    // Whether AtomicFile writes through the link or refuses it.
    bool followed;
};

void PrintTo(const PlantedLinkCase &c, std::ostream *os)
{
    *os << c.name;
}

class PlantedLinkTest : public OutputSafetyTest,
                        public ::testing::WithParamInterface<PlantedLinkCase> {};

TEST_P(PlantedLinkTest, inAStickySharedFolderFollowsOnlyLinksOfUsOrTheFolderOwner)
{
    // Giving the link or the folder to another uid needs chown, so those cases run only as root.
    const bool anotherUser = !GetParam().linkOurs || GetParam().folderOfLinkOwner;
    if (anotherUser && ::geteuid() != 0)
        GTEST_SKIP() << "giving a link or a folder to another user needs root";
    // The uid given to the link or the folder in the cases that need another user.
    constexpr uid_t other = 65534;
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("shared")));
    const QByteArray shared = QFile::encodeName(path(QStringLiteral("shared")));
    // Sticky, and writable by everyone.
    ASSERT_EQ(::chmod(shared.constData(), 01777), 0);
    if (GetParam().folderOfLinkOwner) {
        ASSERT_EQ(::chown(shared.constData(), other, other), 0);
    }
    writeFile(QStringLiteral("victim.txt"), "precious");
    const QString link = path(QStringLiteral("shared/out.txt"));
    // Relative target, resolved from shared to the file beside it.
    ASSERT_TRUE(QFile::link(QStringLiteral("../victim.txt"), link));
    if (!GetParam().linkOurs) {
        ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), other, other), 0);
    }

    // Followed: the write lands in victim.txt through the link.
    if (GetParam().followed) {
        AtomicFile file(link);
        file.write("new");
        file.commit();
        EXPECT_EQ(readFile(QStringLiteral("victim.txt")), QByteArray("new"));
    } else {
        EXPECT_EQ(createFailure(link),
                  QStringLiteral("Cannot create file \"") + link
                      + QStringLiteral("\". It is a symbolic link of another user in a sticky "
                                       "folder that everyone may write to; txtmerge does not "
                                       "follow it"));
        EXPECT_EQ(readFile(QStringLiteral("victim.txt")), QByteArray("precious"));
    }
    // Either way, the link stays a link and no temporary is left in either folder.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(entries(QStringLiteral("shared")), QStringList{QStringLiteral("out.txt")});
    EXPECT_EQ(entries(), (QStringList{QStringLiteral("shared"), QStringLiteral("victim.txt")}));
}

// Refused only when the link's owner is neither us nor the folder's owner.
INSTANTIATE_TEST_SUITE_P(Owners, PlantedLinkTest,
                         ::testing::Values(PlantedLinkCase{"AnotherUsersLink", false, false, false},
                                           PlantedLinkCase{"OurLink", true, false, true},
                                           PlantedLinkCase{"FolderOwnersLink", false, true, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// Root ignores permission bits: the refusal runs as an ordinary user.
TEST_F(OutputSafetyTest, folderWithoutNewFilesIsNamedWhenTheOutputItselfIsWritable)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("locked")));
    const QString target = path(QStringLiteral("locked/out.txt"));
    writeFile(QStringLiteral("locked/out.txt"), "old");
    // Both the parent and the output are open to others. The folder at 0555 takes no new entries,
    // so no replacement can be made beside the output.
    ASSERT_EQ(::chmod(QFile::encodeName(m_dir.path()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0666), 0);
    const QByteArray locked = QFile::encodeName(path(QStringLiteral("locked")));
    ASSERT_EQ(::chmod(locked.constData(), 0555), 0);
    const QString expected =
        QStringLiteral("Cannot create file \"") + target + QStringLiteral("\". The folder \"")
        + path(QStringLiteral("locked"))
        + QStringLiteral("\" does not allow new files; txtmerge replaces the output in one piece");
    const Unprivileged result =
        asUnprivileged(m_dir.path(), [&]() { return createFailure(target) == expected; });
    // Write access is restored before any skip or assert, so the temporary folder can still be
    // removed.
    ASSERT_EQ(::chmod(locked.constData(), 0755), 0);
    // Skipped, not failed, when no unprivileged run can be made or it cannot reach the folder.
    if (result == Unprivileged::Unavailable || result == Unprivileged::Unreachable)
        GTEST_SKIP() << unprivilegedSkipReason(result, m_dir.path());
    EXPECT_EQ(result, Unprivileged::Passed);
    // The refusal left the old output and made no new entry.
    EXPECT_EQ(readFile(QStringLiteral("locked/out.txt")), QByteArray("old"));
    EXPECT_EQ(entries(QStringLiteral("locked")), QStringList{QStringLiteral("out.txt")});
}

} // namespace
