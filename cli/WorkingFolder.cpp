/*
 * Refuses a relative name only when the current folder's path cannot be found, and turns getcwd's
 * errno into the refusing line.
 */
#include "cli/WorkingFolder.h"

#include "merge/base/FilePath.h"
#include "words/CliWords.h"

#include <QByteArray>

#include <cerrno>
#include <climits>
#include <unistd.h>

namespace {

// 0 when the current folder's path can be found, else getcwd's errno.
int workingFolderError()
{
    QByteArray folder(PATH_MAX, Qt::Uninitialized);
    while (::getcwd(folder.data(), std::size_t(folder.size())) == nullptr) {
        if (errno != ERANGE)
            return errno;
        // ERANGE means the buffer is too short, so it is doubled and getcwd is asked again; deeper
        // paths still resolve.
        folder.resize(folder.size() * 2);
    }
    return 0;
}

} // namespace

QString relativeNameRefusal(const QStringList &names)
{
    for (const QString &name : names) {
        if (name.startsWith(u'/'))
            continue;
        const int error = workingFolderError();
        return error == 0 ? QString() : relativeNameRefusedText(name, error);
    }
    return {};
}
