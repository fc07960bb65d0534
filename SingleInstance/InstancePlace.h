#pragma once

#include <QString>

// Where the one window of a user listens for later starts: a socket's path,
// or a name in Linux's abstract namespace, which has no file and no owner.
struct InstancePlace {
    QString name;
    bool abstractNamespace = false;

    // $TXTMERGE_INSTANCE_NAME when it is set (tests give each window a
    // socket of its own); else "txtmerge-<uid>" in $XDG_RUNTIME_DIR when that
    // is a private folder; else in "txtmerge" under the user's cache folder
    // ($XDG_CACHE_HOME or ~/.cache), made private if need be; else, when
    // neither can hold a socket's path, the abstract namespace, where only
    // the check of the peer's user keeps others out. Never a shared folder:
    // there another user could make the socket first and listen on it.
    static InstancePlace forUser();
};

// Whether folder is a folder of this user's, not a link to one, that no one
// else may write to: no other user can put a socket there or take ours away.
bool isPrivateFolder(const QString &folder);
