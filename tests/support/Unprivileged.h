#pragma once

// Checks that need permission bits to hold, which do not stop root. Any suite
// may use them; the supplementary groups go too, or root's would stay.

#include "support/ChildProcess.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <functional>
#include <string>

#include <sys/stat.h>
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
    const int code = inChild([&] {
        if (!becomeNobody())
            return 77;
        if (access(QFile::encodeName(mustReach).constData(), F_OK) != 0)
            return 78;
        return check() ? 0 : 1;
    });
    switch (code) {
    case -1:
    case 77:
        return Unprivileged::Unavailable;
    case 0:
        return Unprivileged::Passed;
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
