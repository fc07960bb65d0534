// Where the one window of a user listens: only in a folder no other user can
// write to, never where another user could listen first.

#include "SingleInstance/InstancePlace.h"
#include "SingleInstance/SingleInstance.h"
#include "support/QtPrinters.h"
#include "support/RawNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>

#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// An environment variable as it was, given back at the end of a scope.
class PinnedVariable {
public:
    // Records the variable's value when the object is made, or that it was unset.
    explicit PinnedVariable(const char *name)
        : m_name(name)
    {
        if (const char *value = ::getenv(name))
            m_value = QByteArray(value);
    }
    // Puts back the recorded value, or removes the variable if it was unset before.
    ~PinnedVariable()
    {
        if (m_value)
            ::setenv(m_name, m_value->constData(), 1);
        else
            ::unsetenv(m_name);
    }
    // Not copyable, so the restore runs exactly once.
    PinnedVariable(const PinnedVariable &) = delete;
    PinnedVariable &operator=(const PinnedVariable &) = delete;

private:
    const char *m_name;
    std::optional<QByteArray> m_value;
};

class InstancePlaceTest : public ::testing::Test {
public:
    // Clears the forced name and the runtime folder, and points the cache at the test folder, so
    // forUser sees only what each test arranges.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ::unsetenv("TXTMERGE_INSTANCE_NAME");
        ::unsetenv("XDG_RUNTIME_DIR");
        ::setenv("XDG_CACHE_HOME", QFile::encodeName(cache()).constData(), 1);
    }

    QString cache() const { return m_dir.filePath(QStringLiteral("cache")); }
    QString socketIn(const QString &folder) const
    {
        // The expected socket name is "txtmerge-" plus the effective uid. For example, uid 1000
        // with runtime /run/user/1000 gives /run/user/1000/txtmerge-1000.
        return folder + QStringLiteral("/txtmerge-") + QString::number(::geteuid());
    }
    // chmod sets the exact mode, whatever the umask left after mkpath. Failures are reported with
    // EXPECT, since ASSERT cannot be used in a function that returns a value.
    QString folder(const QString &name, mode_t mode) const
    {
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(QDir().mkpath(path));
        EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        return path;
    }

    // These members are built before SetUp changes anything, so they capture the caller's values,
    // and they are destroyed after the test to restore them.
    PinnedVariable m_forced{"TXTMERGE_INSTANCE_NAME"};
    PinnedVariable m_runtime{"XDG_RUNTIME_DIR"};
    PinnedVariable m_cache{"XDG_CACHE_HOME"};
    RawTemporaryDir m_dir;
};

// Where forUser is expected to place the socket: the runtime folder, a txtmerge folder under the
// cache, or the abstract namespace.
enum class Where { Runtime, Cache, Abstract };

struct PlaceCase {
    const char *label;
    // arrange prepares the files and may set runtime. An empty runtime leaves XDG_RUNTIME_DIR
    // unset.
    std::function<void(InstancePlaceTest &, QString &runtime)> arrange;
    Where where;
};

TEST_F(InstancePlaceTest, theSocketGoesOnlyIntoAFolderNoOneElseCanWrite)
{
    // The runtime folder is expected only when it is absolute, reached without a link and writable
    // by its owner alone. Otherwise the cache's txtmerge folder is used, and it is made private if
    // it was open. The abstract namespace is expected when that folder cannot be used as it is or
    // the path gets too long.
    const PlaceCase cases[] = {
        {"a private runtime folder",
         [](InstancePlaceTest &t, QString &runtime) {
             runtime = t.folder(QStringLiteral("private"), 0700);
         },
         Where::Runtime},
        {"no runtime folder", [](InstancePlaceTest &, QString &) {}, Where::Cache},
        {"a runtime folder others may write",
         [](InstancePlaceTest &t, QString &runtime) {
             runtime = t.folder(QStringLiteral("open"), 0777);
         },
         Where::Cache},
        {"a runtime folder its group may write",
         [](InstancePlaceTest &t, QString &runtime) {
             runtime = t.folder(QStringLiteral("group"), 0770);
         },
         Where::Cache},
        {"a link to a private folder",
         [](InstancePlaceTest &t, QString &runtime) {
             runtime = t.m_dir.filePath(QStringLiteral("link"));
             // The runtime path is a symbolic link to a private folder, and it is still expected
             // to be passed over.
             ASSERT_TRUE(QFile::link(t.folder(QStringLiteral("private"), 0700), runtime));
         },
         Where::Cache},
        {"a relative runtime folder",
         [](InstancePlaceTest &t, QString &runtime) {
             t.folder(QStringLiteral("private"), 0700);
             // A relative runtime path is expected to be passed over even though a private folder
             // of that name exists.
             runtime = QStringLiteral("private");
         },
         Where::Cache},
        {"the cache's folder of ours open to others is closed",
         [](InstancePlaceTest &t, QString &) { t.folder(QStringLiteral("cache/txtmerge"), 0777); },
         Where::Cache},
        {"the cache's folder a link to a shared one",
         [](InstancePlaceTest &t, QString &) {
             ASSERT_TRUE(QDir().mkpath(t.cache()));
             // The cache's txtmerge entry is a link to a folder with mode 01777, writable by all
             // with the sticky bit. No socket is expected in it.
             ASSERT_TRUE(QFile::link(t.folder(QStringLiteral("shared"), 01777),
                                     t.cache() + QStringLiteral("/txtmerge")));
         },
         Where::Abstract},
        {"a cache too deep for a socket's path",
         [](InstancePlaceTest &t, QString &) {
             // 120 'd's plus the test folder and "/txtmerge/txtmerge-<uid>" make the path longer
             // than sun_path can hold.
             const QString deep = t.m_dir.filePath(QString(120, u'd'));
             ASSERT_TRUE(QDir().mkpath(deep));
             ::setenv("XDG_CACHE_HOME", QFile::encodeName(deep).constData(), 1);
         },
         Where::Abstract},
    };
    for (const PlaceCase &c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts from an empty test folder, so links and modes from the previous case
        // are gone.
        ASSERT_TRUE(QDir(m_dir.path()).removeRecursively() && QDir().mkpath(m_dir.path()));
        ::setenv("XDG_CACHE_HOME", QFile::encodeName(cache()).constData(), 1);
        QString runtime;
        c.arrange(*this, runtime);
        if (runtime.isEmpty())
            ::unsetenv("XDG_RUNTIME_DIR");
        else
            ::setenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime).constData(), 1);

        // forUser is expected to read the environment afresh on every call.
        const InstancePlace place = InstancePlace::forUser();
        switch (c.where) {
        case Where::Runtime:
            EXPECT_EQ(place.name, socketIn(runtime));
            EXPECT_FALSE(place.abstractNamespace);
            break;
        case Where::Cache:
            EXPECT_EQ(place.name, socketIn(cache() + QStringLiteral("/txtmerge")));
            EXPECT_FALSE(place.abstractNamespace);
            // The folder must end private even in the case that first made it 0777.
            EXPECT_TRUE(isPrivateFolder(cache() + QStringLiteral("/txtmerge")));
            break;
        case Where::Abstract:
            // An abstract name has no folder part.
            EXPECT_EQ(place.name, QStringLiteral("txtmerge-") + QString::number(::geteuid()));
            EXPECT_TRUE(place.abstractNamespace);
            break;
        }
    }
}

// A forced name is expected to be used verbatim as a path, not as an abstract name.
TEST_F(InstancePlaceTest, aNameGivenForTheInstanceIsTakenAsItIs)
{
    ::setenv("TXTMERGE_INSTANCE_NAME", "given", 1);
    const InstancePlace place = InstancePlace::forUser();
    EXPECT_EQ(place.name, QStringLiteral("given"));
    EXPECT_FALSE(place.abstractNamespace);
}

TEST_F(InstancePlaceTest, aListenerInTheAbstractNamespaceTakesHandedFiles)
{
    // The process id keeps concurrent runs apart in the abstract namespace, which leaves no file
    // to clean up.
    const InstancePlace place{QStringLiteral("txtmerge-test-") + QString::number(::getpid()), true};
    SingleInstance listener(place);
    QList<QUrl> taken;
    QObject::connect(&listener, &SingleInstance::filesHandedOver, &listener,
                     [&taken](const QList<QUrl> &files) { taken = files; });
    ASSERT_TRUE(listener.listen());
    SingleInstance::HandOver given = SingleInstance::HandOver::NoListener;
    // handOver is expected to block until answered, so it runs on its own thread while this thread
    // processes the listener's events.
    std::thread sender([&] {
        SingleInstance later(place);
        given = later.handOver({QUrl::fromLocalFile(QStringLiteral("/a.txt"))});
    });
    // The sender waits for the answer that this thread's events give.
    QTRY_VERIFY_WITH_TIMEOUT(!taken.isEmpty(), 10000);
    // Joined only after the files have arrived, so given holds the result handOver returned.
    sender.join();
    EXPECT_EQ(given, SingleInstance::HandOver::Taken);
    EXPECT_EQ(taken, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/a.txt"))});
}

// A user of the system made for the test, removed with it.
class OtherUser {
public:
    // Only root can add users. Without root, or when useradd fails, m_uid stays empty and exists()
    // returns false.
    OtherUser()
        : m_name(QStringLiteral("txtm%1").arg(::getpid()))
    {
        if (::geteuid() != 0)
            return;
        const int made = QProcess::execute(
            QStringLiteral("useradd"),
            {QStringLiteral("--system"), QStringLiteral("--no-create-home"),
             QStringLiteral("--shell"), QStringLiteral("/usr/sbin/nologin"), m_name});
        if (made != 0)
            return;
        // The uid and gid are looked up by name after useradd succeeds.
        if (const passwd *entry = ::getpwnam(QFile::encodeName(m_name).constData())) {
            m_uid = entry->pw_uid;
            m_gid = entry->pw_gid;
        }
    }
    ~OtherUser()
    {
        // Deletes the user only if it was made and found.
        if (m_uid)
            QProcess::execute(QStringLiteral("userdel"), {m_name});
    }
    OtherUser(const OtherUser &) = delete;
    OtherUser &operator=(const OtherUser &) = delete;

    bool exists() const { return m_uid.has_value(); }
    // In a child process: becomes the user, or ends the child.
    void become() const
    {
        // Exit 77 tells the parent that the child could not become the user.
        if (::setgroups(0, nullptr) != 0 || ::setgid(m_gid) != 0 || ::setuid(*m_uid) != 0)
            ::_exit(77);
    }

private:
    QString m_name;
    std::optional<uid_t> m_uid;
    gid_t m_gid = 0;
};

// Another user who got to the shared temporary folder first: made the
// runtime folder Qt would fall back to and listens where the socket went
// without one. The user's own starts neither go there nor wait for it.
TEST_F(InstancePlaceTest, anotherUserListeningFirstInTheSharedFolderLearnsNothing)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make another user for the test";
    OtherUser squatter;
    if (!squatter.exists())
        GTEST_SKIP() << "no user could be made here (useradd failed)";
    const QString shared = folder(QStringLiteral("tmp"), 01777);
    // 0711 lets the other user reach the shared folder inside the test folder.
    ASSERT_EQ(::chmod(m_dir.bytes().constData(), 0711), 0);
    const QByteArray sharedBytes = QFile::encodeName(shared);
    const QByteArray uid = QByteArray::number(::geteuid());
    const passwd *self = ::getpwuid(::geteuid());
    // "runtime-" plus the user name, or "root" if getpwuid finds no entry, inside the shared
    // folder.
    const QByteArray runtimeOfSelf = sharedBytes + "/runtime-" + (self ? self->pw_name : "root");
    // The name a start would use directly in the shared folder.
    const QByteArray squatted = sharedBytes + "/txtmerge-" + uid;

    int ready[2];
    int done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // From here the child runs as the other user.
        squatter.become();
        ::mkdir(runtimeOfSelf.constData(), 0700);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, squatted.constData(), std::size_t(squatted.size()));
        // Mode 0777 lets anyone connect, so only the place the start chooses can keep it away.
        if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
            || ::chmod(squatted.constData(), 0777) != 0 || ::listen(fd, 1) != 0)
            ::_exit(78);
        (void)!::write(ready[1], "r", 1);
        // Ends 1 when anyone came, 0 when told the test is over.
        pollfd watched[2] = {{fd, POLLIN, 0}, {done[0], POLLIN, 0}};
        ::poll(watched, 2, 60'000);
        ::_exit((watched[0].revents & POLLIN) ? 1 : 0);
    }
    ::close(ready[1]);
    ::close(done[0]);
    char byte = 0;
    // read returns 0 if the child exited before signalling ready, because the parent's write end
    // is closed.
    const bool listening = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);

    ::setenv("TMPDIR", sharedBytes.constData(), 1);
    // TMPDIR is set to the shared folder before forUser runs, so a fallback to the temporary
    // folder would land where the other user listens.
    const InstancePlace place = InstancePlace::forUser();
    SingleInstance listener(place);
    // Our own listener must still get a place despite the other user.
    const bool listened = listener.listen();
    QList<QUrl> taken;
    QObject::connect(&listener, &SingleInstance::filesHandedOver, &listener,
                     [&taken](const QList<QUrl> &files) { taken = files; });
    SingleInstance::HandOver given = SingleInstance::HandOver::NoListener;
    std::thread sender([&] {
        // A second forUser under the same environment must find the listener just made.
        SingleInstance later(InstancePlace::forUser());
        given = later.handOver({QUrl::fromLocalFile(QStringLiteral("/secret/a.txt"))});
    });
    QTRY_VERIFY_WITH_TIMEOUT(!taken.isEmpty(), 10000);
    sender.join();
    ::unsetenv("TMPDIR");

    (void)!::write(done[1], "d", 1);
    ::close(done[1]);
    int status = 0;
    // Writing to done ended the child's poll, so it has exited and can be reaped. Its code is 1
    // only if its socket got a connection.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Checked after waitpid so that the exit code, 77 or 78, can explain the failure.
    ASSERT_TRUE(listening) << "the other user could not listen: " << WEXITSTATUS(status);
    // The chosen place must not lie inside the shared folder.
    EXPECT_FALSE(place.name.startsWith(shared)) << place.name.toStdString();
    EXPECT_TRUE(listened);
    EXPECT_EQ(given, SingleInstance::HandOver::Taken);
    // Exit 0 means nobody connected to the other user's socket.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other user was reached";
}

} // namespace
