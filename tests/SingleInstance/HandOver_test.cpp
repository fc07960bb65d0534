// A later start of the real program hands its files to the listener here.

#include "SingleInstance/SingleInstance.h"
#include "merge/base/FilePath.h"
#include "support/QtPrinters.h"
#include "support/RawNames.h"
#include "support/SecondStart.h"
#include "support/Unprivileged.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cstring>

#include <csignal>

#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Fixture with one listener on a socket named inside a fresh folder, plus a record of every
// hand-over that listener receives.
class HandOverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Each filesHandedOver signal appends one entry, so the entry count is the hand-over
        // count, and a start with no files still appears as one empty entry. Paths are stored as
        // raw bytes so that names which are not UTF-8 still compare exactly.
        QObject::connect(&m_instance, &SingleInstance::filesHandedOver, &m_instance,
                         [this](const QList<QUrl> &files) {
                             m_handOvers.append(QList<QByteArray>());
                             for (const QUrl &file : files)
                                 m_handOvers.last().append(pathBytes(pathOfFileUrl(file)));
                         });
    }

    // The socket is a file in the fixture's own folder, so no two tests share a name.
    QString socketName() const { return m_dir.filePath(QStringLiteral("instance")); }

    // Runs a later start with these arguments, working in the fixture folder, and returns its exit
    // code. The tests expect 0 after a hand-over and 2 for an unknown option.
    int secondStart(const QList<QByteArray> &arguments)
    {
        return runSecondStart(arguments, m_dir.path(), socketName());
    }

    RawTemporaryDir m_dir;
    // Declared after m_dir because members initialise in declaration order, and socketName() reads
    // m_dir.
    SingleInstance m_instance{socketName()};
    QList<QList<QByteArray>> m_handOvers;
};

TEST_F(HandOverTest, filesGoOverInTheirOrderWithTheirExactBytes)
{
    ASSERT_TRUE(m_instance.listen());
    // Relative names are expected to be resolved against the folder the start ran in. The absolute
    // name with a line break is expected byte for byte as given.
    ASSERT_EQ(secondStart({"第2章.txt", "caf\xE9.txt", "/x/line\nbreak.txt", "b.doc"}), 0);
    const QByteArray folder = m_dir.bytes();
    ASSERT_EQ(m_handOvers.size(), 1);
    EXPECT_EQ(m_handOvers[0], (QList<QByteArray>{folder + "/第2章.txt", folder + "/caf\xE9.txt",
                                                 "/x/line\nbreak.txt", folder + "/b.doc"}));
}

TEST_F(HandOverTest, aStartWithoutFilesHandsOverNoneAndEnds)
{
    ASSERT_TRUE(m_instance.listen());
    ASSERT_EQ(secondStart({}), 0);
    // One hand-over carrying no files, not an empty record.
    EXPECT_EQ(m_handOvers, QList<QList<QByteArray>>{QList<QByteArray>()});
}

TEST_F(HandOverTest, aSocketLeftByACrashedInstanceIsReplaced)
{
    // Bound and closed without listening: the file stays, nobody answers.
    const QByteArray path = QFile::encodeName(socketName());
    // Binding creates the socket file. Closing it without listen leaves a file on which connect is
    // refused, which is what a crashed instance leaves behind.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The zeroed address keeps a terminating zero only if the path is shorter than sun_path.
    ASSERT_LT(std::size_t(path.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(socketName()));

    // listen must succeed even though a file already sits at the name.
    ASSERT_TRUE(m_instance.listen());
    ASSERT_EQ(secondStart({"a.txt"}), 0);
    EXPECT_EQ(m_handOvers.size(), 1);
}

TEST_F(HandOverTest, aSecondListenerStandsBackForTheFirst)
{
    ASSERT_TRUE(m_instance.listen());
    SingleInstance second(socketName());
    // The first listener still answers, so the second must decline rather than take the name over.
    EXPECT_FALSE(second.listen());
    ASSERT_EQ(secondStart({"a.txt"}), 0);
    EXPECT_EQ(m_handOvers.size(), 1);
}

TEST_F(HandOverTest, theSocketIsClosedToOtherUsers)
{
    ASSERT_TRUE(m_instance.listen());
    const QByteArray path = QFile::encodeName(socketName());
    struct stat entry {};
    ASSERT_EQ(::stat(path.constData(), &entry), 0);
    // The mask 077 covers the group and other permission bits, and none may be set.
    EXPECT_EQ(entry.st_mode & 077, 0u);

    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can try the socket as another user";
    // The folder open to all, so that only the socket's own mode keeps them out.
    ASSERT_EQ(::chmod(m_dir.bytes().constData(), 0711), 0);
    // The lambda returns true when connect is refused, and the test expects Passed from
    // asUnprivileged.
    const Unprivileged result = asUnprivileged(m_dir.path(), [&path] {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
        const bool refused =
            ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0;
        ::close(fd);
        return refused;
    });
    // Both results mean the check could not be run here, so the test skips instead of failing.
    if (result == Unprivileged::Unavailable || result == Unprivileged::Unreachable)
        GTEST_SKIP() << unprivilegedSkipReason(result, m_dir.path());
    EXPECT_EQ(result, Unprivileged::Passed);
}

// A listener of another user, such as one made first under the name in a
// shared folder, gets no names even when it answers as ours would.
TEST_F(HandOverTest, filesAreNotHandedToAListenerOfAnotherUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can listen as another user";
    const QString shared = m_dir.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkdir(shared));
    ASSERT_EQ(::chmod(m_dir.bytes().constData(), 0711), 0);
    // The shared folder is writable by anyone, so the user nobody can create a socket in it.
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0777), 0);
    const QByteArray path = QFile::encodeName(shared + QStringLiteral("/instance"));
    // The child writes one byte once it is listening. The parent waits for that byte before the
    // hand-over, so the attempt never races the bind.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        const uid_t nobody = 65534;
        // Supplementary groups and the group are dropped before the user, because after setuid the
        // process may no longer change them. Exit 77 means this failed, and 78 means bind or
        // listen failed.
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            ::_exit(77);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
        if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
            || ::listen(fd, 1) != 0)
            ::_exit(78);
        (void)!::write(ready[1], "r", 1);
        // If any bytes arrive the child exits 1, so exit 1 shows that names reached the other
        // user.
        const int peer = ::accept(fd, nullptr, nullptr);
        char buffer[4096];
        const ssize_t got = ::read(peer, buffer, sizeof buffer);
        (void)!::write(peer, "ok\n", 3);
        ::_exit(got > 0 ? 1 : 0);
    }
    ::close(ready[1]);
    char byte = 0;
    // The parent has closed its write end, so read returns 0 if the child exits before writing. A
    // child that could not listen is therefore noticed without hanging.
    const bool listening = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    if (!listening) {
        ::waitpid(child, nullptr, 0);
        GTEST_SKIP() << "the user nobody cannot listen here";
    }

    SingleInstance later(QFile::decodeName(path));
    // handOver must report failure when the listener belongs to another user.
    EXPECT_FALSE(later.handOver({QUrl::fromLocalFile(QStringLiteral("/secret/a.txt"))}));
    int status = 0;
    ::kill(child, SIGTERM);
    // A child still blocked in accept or read is ended by SIGTERM and reports as signalled.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Killed while waiting for a message that never came, not ended after reading one.
    EXPECT_TRUE(WIFSIGNALED(status) || WEXITSTATUS(status) == 0);
}

TEST_F(HandOverTest, anUnknownOptionEndsTheStartWithTwo)
{
    ASSERT_TRUE(m_instance.listen());
    // The unknown option is refused before any hand-over, so the listener records nothing.
    EXPECT_EQ(secondStart({"--bogus", "a.txt"}), 2);
    EXPECT_TRUE(m_handOvers.isEmpty());
}

} // namespace
