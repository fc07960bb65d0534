// A later start of the real program hands its files to the listener here.

#include "SingleInstance/SingleInstance.h"
#include "merge/base/FilePath.h"
#include "support/QtPrinters.h"
#include "support/RawNames.h"
#include "support/SecondStart.h"
#include "support/Unprivileged.h"

#include <QDir>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include <cstring>

#include <csignal>

#include <fcntl.h>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class HandOverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QObject::connect(&m_instance, &SingleInstance::filesHandedOver, &m_instance,
                         [this](const QList<QUrl> &files) {
                             m_handOvers.append(QList<QByteArray>());
                             for (const QUrl &file : files)
                                 m_handOvers.last().append(pathBytes(pathOfFileUrl(file)));
                         });
    }

    QString socketName() const { return m_dir.filePath(QStringLiteral("instance")); }

    int secondStart(const QList<QByteArray> &arguments)
    {
        return runSecondStart(arguments, m_dir.path(), socketName());
    }

    RawTemporaryDir m_dir;
    SingleInstance m_instance{socketName()};
    QList<QList<QByteArray>> m_handOvers;
};

TEST_F(HandOverTest, filesGoOverInTheirOrderWithTheirExactBytes)
{
    ASSERT_TRUE(m_instance.listen());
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
    EXPECT_EQ(m_handOvers, QList<QList<QByteArray>>{QList<QByteArray>()});
}

TEST_F(HandOverTest, aSocketLeftByACrashedInstanceIsReplaced)
{
    // Bound and closed without listening: the file stays, nobody answers.
    const QByteArray path = QFile::encodeName(socketName());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(std::size_t(path.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(socketName()));

    ASSERT_TRUE(m_instance.listen());
    ASSERT_EQ(secondStart({"a.txt"}), 0);
    EXPECT_EQ(m_handOvers.size(), 1);
}

TEST_F(HandOverTest, aSecondListenerStandsBackForTheFirst)
{
    ASSERT_TRUE(m_instance.listen());
    SingleInstance second(socketName());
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
    EXPECT_EQ(entry.st_mode & 077, 0u);

    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can try the socket as another user";
    // The folder open to all, so that only the socket's own mode keeps them out.
    ASSERT_EQ(::chmod(m_dir.bytes().constData(), 0711), 0);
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
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0777), 0);
    const QByteArray path = QFile::encodeName(shared + QStringLiteral("/instance"));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        const uid_t nobody = 65534;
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
        const int peer = ::accept(fd, nullptr, nullptr);
        char buffer[4096];
        const ssize_t got = ::read(peer, buffer, sizeof buffer);
        (void)!::write(peer, "ok\n", 3);
        ::_exit(got > 0 ? 1 : 0);
    }
    ::close(ready[1]);
    char byte = 0;
    const bool listening = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    if (!listening) {
        ::waitpid(child, nullptr, 0);
        GTEST_SKIP() << "the user nobody cannot listen here";
    }

    SingleInstance later(QFile::decodeName(path));
    EXPECT_EQ(later.handOver({QUrl::fromLocalFile(QStringLiteral("/secret/a.txt"))}),
              SingleInstance::HandOver::NoListener);
    int status = 0;
    ::kill(child, SIGTERM);
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Killed while waiting for a message that never came, not ended after reading one.
    EXPECT_TRUE(WIFSIGNALED(status) || WEXITSTATUS(status) == 0);
}

TEST_F(HandOverTest, anUnknownOptionEndsTheStartWithTwo)
{
    ASSERT_TRUE(m_instance.listen());
    EXPECT_EQ(secondStart({"--bogus", "a.txt"}), 2);
    EXPECT_TRUE(m_handOvers.isEmpty());
}

// Whatever else lies at the socket's path stays as it is: only a socket
// that nobody answers on is removed.
TEST_F(HandOverTest, aFileOfAnotherKindAtTheSocketsPathIsLeftAlone)
{
    const QByteArray path = QFile::encodeName(socketName());
    const QByteArray elsewhere = m_dir.bytesOf("elsewhere.txt");
    const std::pair<const char *, std::function<bool()>> kinds[] = {
        {"a file",
         [&] { return ::close(::open(path.constData(), O_WRONLY | O_CREAT, 0600)) == 0; }},
        {"a folder", [&] { return ::mkdir(path.constData(), 0700) == 0; }},
        {"a link", [&] { return ::symlink(elsewhere.constData(), path.constData()) == 0; }},
        {"a pipe", [&] { return ::mkfifo(path.constData(), 0600) == 0; }},
    };
    writeRawFile(elsewhere, "kept");
    for (const auto &[label, make] : kinds) {
        SCOPED_TRACE(label);
        ASSERT_TRUE(make());
        struct stat before {};
        ASSERT_EQ(::lstat(path.constData(), &before), 0);
        SingleInstance instance(socketName());
        EXPECT_FALSE(instance.listen());
        struct stat after {};
        ASSERT_EQ(::lstat(path.constData(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        ASSERT_EQ(::remove(path.constData()), 0);
    }
    EXPECT_EQ(readRawFile(elsewhere), QByteArray("kept"));
}

// A start that gave up waiting opens the files itself: the window it gave
// up on must not take them too when it wakes. Whether a later hand-over
// came in shows that the first was dealt with.
TEST_F(HandOverTest, filesAreTakenOnlyWhileTheSenderStillWaits)
{
    ASSERT_TRUE(m_instance.listen());
    // This thread serves no events while the sender waits.
    SingleInstance::HandOver given = SingleInstance::HandOver::Taken;
    std::thread sender([&] {
        SingleInstance later(socketName());
        given = later.handOver({QUrl::fromLocalFile(QStringLiteral("/given/up.txt"))}, 200);
    });
    sender.join();
    EXPECT_EQ(given, SingleInstance::HandOver::GaveUp);

    ASSERT_EQ(secondStart({"/b.txt"}), 0);
    EXPECT_EQ(m_handOvers, QList<QList<QByteArray>>{QList<QByteArray>{"/b.txt"}});
}

// The real program, given up on after its 5 s, says so and opens the files
// in a window of its own.
TEST_F(HandOverTest, aStartThatGaveUpSaysSo)
{
    ASSERT_TRUE(m_instance.listen());
    int errors[2];
    ASSERT_EQ(::pipe2(errors, O_CLOEXEC), 0);
    const pid_t start = startSecondStart({"/a.txt"}, m_dir.path(), socketName(), errors[1]);
    ::close(errors[1]);
    ASSERT_GT(start, 0);
    // Read without serving events: the window here does not answer.
    QByteArray said;
    char buffer[512];
    for (ssize_t got;
         !said.contains("did not answer") && (got = ::read(errors[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, got);
    ::close(errors[0]);
    ::kill(start, SIGTERM);
    ::waitpid(start, nullptr, 0);
    EXPECT_TRUE(said.contains("txtmerge: 已打开的窗口 5 秒内没有应答，文件在新窗口中打开。\n"))
        << said.constData();

    ASSERT_EQ(secondStart({"/b.txt"}), 0);
    EXPECT_EQ(m_handOvers, QList<QList<QByteArray>>{QList<QByteArray>{"/b.txt"}});
}

} // namespace
