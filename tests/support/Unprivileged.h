#pragma once

// Checks that need permission bits to hold, which do not stop root. Any suite
// may use them; the supplementary groups go too, or root's would stay.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>
#include <string>

#include <grp.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

enum class Unprivileged { Passed, Failed, Unavailable, Unreachable };

// Runs check where permission bits hold: as root, in a child process that
// has become the user "nobody"; otherwise here, as we are. Unreachable when
// that user cannot even reach mustReach, as in a folder under a home that is
// closed to others.
inline Unprivileged asUnprivileged(const QString &mustReach, const std::function<bool()> &check)
{
    if (geteuid() != 0)
        return check() ? Unprivileged::Passed : Unprivileged::Failed;
    const pid_t child = fork();
    if (child < 0)
        return Unprivileged::Unavailable;
    if (child == 0) {
        const uid_t nobody = 65534;
        if (setgroups(0, nullptr) != 0 || setgid(nobody) != 0 || setuid(nobody) != 0)
            _exit(77);
        if (access(QFile::encodeName(mustReach).constData(), F_OK) != 0)
            _exit(78);
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return Unprivileged::Failed;
    switch (WEXITSTATUS(status)) {
    case 0:
        return Unprivileged::Passed;
    case 77:
        return Unprivileged::Unavailable;
    case 78:
        return Unprivileged::Unreachable;
    default:
        return Unprivileged::Failed;
    }
}

// Why a test that needs another user's view cannot run here.
inline std::string unprivilegedSkipReason(Unprivileged result, const QString &mustReach)
{
    if (result == Unprivileged::Unreachable)
        return "the user nobody cannot reach " + mustReach.toStdString()
               + "; its parent folders are closed to other users";
    return "cannot become the user nobody here";
}

// Gives a folder back its mode at the end of a scope, whatever happened in
// it, so that the temporary folder can be removed.
class FolderModeRestorer {
public:
    explicit FolderModeRestorer(const QString &folder, mode_t mode)
        : m_folder(QFile::encodeName(folder))
        , m_mode(mode)
    {
    }
    ~FolderModeRestorer() { chmod(m_folder.constData(), m_mode); }
    FolderModeRestorer(const FolderModeRestorer &) = delete;
    FolderModeRestorer &operator=(const FolderModeRestorer &) = delete;

private:
    QByteArray m_folder;
    mode_t m_mode;
};
